#include "hex_image.h"

#include <algorithm>

namespace {
constexpr char kFirstLine[] = ":020000040000FA";
constexpr char kFirstLineWt32[] = ":020000041000EA";
constexpr uint8_t kCtrlZ = 0x1A;
constexpr size_t kRecordHead = 9;  // colon, count, address, type
constexpr size_t kFullRecordBytes = 16;

enum RecordType { kData = 0, kEndOfFile = 1, kSegmentAddress = 2, kStartSegment = 3, kLinearAddress = 4, kStartLinear = 5 };

int Nibble(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

int ByteAt(const std::string& line, size_t at) { return Nibble(line[at]) << 4 | Nibble(line[at + 1]); }

size_t DataBytes(const std::string& line) { return (line.size() - kRecordHead - 2) / 2; }
int TypeOf(const std::string& line) { return ByteAt(line, 7); }
uint32_t AddressOf(const std::string& line) { return static_cast<uint32_t>(ByteAt(line, 3) << 8 | ByteAt(line, 5)); }
uint32_t FirstWord(const std::string& line) { return static_cast<uint32_t>(ByteAt(line, 9) << 8 | ByteAt(line, 11)); }

// A colon, hex digits only, the count byte matching the length, and a checksum that makes
// the sum of all bytes 0.
bool WellFormed(const std::string& line) {
  if (line.size() < kRecordHead + 2 || line[0] != ':' || line.size() % 2 == 0) return false;
  if (!std::all_of(line.begin() + 1, line.end(), [](char c) { return Nibble(c) >= 0; })) return false;
  if (static_cast<size_t>(ByteAt(line, 1)) * 2 + kRecordHead + 2 != line.size()) return false;
  unsigned sum = 0;
  for (size_t at = 1; at < line.size(); at += 2) sum += static_cast<unsigned>(ByteAt(line, at));
  return (sum & 0xFF) == 0;
}

// A known record type carrying the byte count of its kind.
bool CountFitsType(const std::string& line) {
  size_t count = DataBytes(line);
  switch (TypeOf(line)) {
    case kData:
      return true;
    case kEndOfFile:
      return count == 0;
    case kSegmentAddress:
    case kLinearAddress:
      return count == 2;
    case kStartSegment:
    case kStartLinear:
      return count == 4;
    default:
      return false;
  }
}

// The lines of the text up to its first Ctrl-Z, each without its end.
class Lines {
 public:
  Lines(const uint8_t* text, size_t size)
      : m_at(reinterpret_cast<const char*>(text)),
        m_end(reinterpret_cast<const char*>(std::find(text, text + size, kCtrlZ))) {}

  // False at the end of the text.
  bool Next(std::string* line) {
    if (m_at >= m_end) return false;
    const char* end = std::find(m_at, m_end, '\n');
    line->assign(m_at, end);
    if (!line->empty() && line->back() == '\r') line->pop_back();
    m_at = end == m_end ? end : end + 1;
    ++m_number;
    return true;
  }
  size_t Number() const { return m_number; }

 private:
  const char* m_at;
  const char* m_end;
  size_t m_number = 0;
};

// Where each data record must lie: the first one's full address (the upper address of the
// last address record plus its own) is the image's start, and every later one starts
// where the data before it ended.
class DataPlace {
 public:
  void Move(const std::string& addressRecord) {
    uint64_t word = FirstWord(addressRecord);
    m_upper = TypeOf(addressRecord) == kLinearAddress ? word << 16 : word << 4;
  }
  bool Follows(const std::string& dataRecord, size_t offset) {
    uint64_t address = m_upper + AddressOf(dataRecord);
    if (!m_seen) m_base = address;  // the first data record, at offset 0
    m_seen = true;
    return address == m_base + offset;
  }

 private:
  uint64_t m_upper = 0;
  bool m_seen = false;
  uint64_t m_base = 0;
};

// What the lines read so far allow.
struct Reading {
  DataPlace place;
  bool dataEnded = false;  // a data record of another length or a blank line came
  bool endSeen = false;    // the end-of-file record came
};

// Appends a record's data bytes; false when they do not fit.
bool Append(const std::string& line, size_t limit, HexImage* image) {
  size_t count = DataBytes(line);
  if (image->length + count > limit) return false;
  for (size_t k = 0; k < count; ++k) {
    image->bytes[image->length++] = static_cast<uint8_t>(ByteAt(line, kRecordHead + 2 * k));
  }
  return true;
}

HexCheck TakeData(const std::string& line, size_t limit, Reading* reading, HexImage* image) {
  if (reading->dataEnded || reading->endSeen) return HexCheck::kIncomplete;
  if (!reading->place.Follows(line, image->length)) return HexCheck::kIncomplete;
  if (!Append(line, limit, image)) return HexCheck::kTooLarge;
  if (DataBytes(line) != kFullRecordBytes) reading->dataEnded = true;
  return HexCheck::kOk;
}

HexCheck TakeLine(const std::string& line, size_t limit, Reading* reading, HexImage* image) {
  if (line.empty()) {
    reading->dataEnded = true;
    return HexCheck::kOk;
  }
  if (!WellFormed(line) || !CountFitsType(line)) return HexCheck::kCorrupt;
  switch (TypeOf(line)) {
    case kData:
      return TakeData(line, limit, reading, image);
    case kEndOfFile:
      reading->endSeen = true;
      return HexCheck::kOk;
    case kSegmentAddress:
    case kLinearAddress:
      reading->place.Move(line);
      return HexCheck::kOk;
    default:  // a start address adds nothing to the image
      return HexCheck::kOk;
  }
}

HexImage Refused(HexCheck check, size_t line) {
  HexImage image;
  image.check = check;
  image.badLine = line;
  return image;
}
}  // namespace

bool HexFirstLineAccepted(const std::string& line, bool wt32) {
  return line == kFirstLine || (wt32 && line == kFirstLineWt32);
}

HexImage ParseHexImage(const uint8_t* text, size_t size, bool wt32, size_t limit) {
  Lines lines(text, size);
  std::string line;
  lines.Next(&line);
  if (!HexFirstLineAccepted(line, wt32)) return Refused(HexCheck::kBadFirstLine, 1);
  HexImage image;
  image.bytes.assign(kHexImageBytes, 0);
  Reading reading;
  reading.place.Move(line);  // the first line is the first address record
  limit = std::min(limit, kHexImageBytes);
  while (lines.Next(&line)) {
    HexCheck check = TakeLine(line, limit, &reading, &image);
    if (check != HexCheck::kOk) return Refused(check, lines.Number());
  }
  // No data, or a copy cut before its end record, is not the whole file.
  if (image.length == 0 || !reading.endSeen) return Refused(HexCheck::kIncomplete, lines.Number() + 1);
  return image;
}
