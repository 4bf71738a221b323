#include "hex_image.h"

#include <algorithm>

namespace {
constexpr char kFirstLine[] = ":020000040000FA";
constexpr char kFirstLineWt32[] = ":020000041000EA";
constexpr uint8_t kCtrlZ = 0x1A;
constexpr size_t kRecordHead = 9;        // colon, count, address, type
constexpr size_t kFullRecordChars = 43;  // 16 data bytes
constexpr int kDataRecord = 0;

int Nibble(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

int ByteAt(const std::string& line, size_t at) { return Nibble(line[at]) << 4 | Nibble(line[at + 1]); }

size_t DataBytes(const std::string& line) { return (line.size() - kRecordHead - 2) / 2; }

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

// A well-formed data record that carries data.
bool HoldsData(const std::string& line) { return ByteAt(line, 7) == kDataRecord && DataBytes(line) > 0; }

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

// Where each data record must lie: the first one's address is the image's start, and every
// later one starts where the data before it ended.
class DataPlace {
 public:
  bool Follows(const std::string& line, size_t offset) {
    if (!HoldsData(line)) return true;
    long address = ByteAt(line, 3) << 8 | ByteAt(line, 5);
    if (!m_seen) m_base = address - static_cast<long>(offset);
    m_seen = true;
    return address == m_base + static_cast<long>(offset);
  }
  bool Seen() const { return m_seen; }

 private:
  bool m_seen = false;
  long m_base = 0;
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

HexImage Refused(HexCheck check, size_t line) {
  HexImage image;
  image.check = check;
  image.badLine = line;
  return image;
}

// The image from the lines after the first: full records, up to the first line of another
// length. The end of the text reads as an empty line: it ends the image and adds nothing.
HexCheck TakeImage(Lines* lines, size_t limit, HexImage* image) {
  DataPlace place;
  std::string line;
  while (lines->Next(&line) && !line.empty()) {
    if (!WellFormed(line)) return HexCheck::kCorrupt;
    if (!place.Follows(line, image->length)) return HexCheck::kIncomplete;
    if (!Append(line, limit, image)) return HexCheck::kTooLarge;
    if (line.size() != kFullRecordChars) break;
  }
  return place.Seen() ? HexCheck::kOk : HexCheck::kIncomplete;
}

// The lines after the image: blank lines and records without data only.
HexCheck CheckRest(Lines* lines) {
  std::string line;
  while (lines->Next(&line)) {
    if (line.empty()) continue;
    if (!WellFormed(line)) return HexCheck::kCorrupt;
    if (HoldsData(line)) return HexCheck::kIncomplete;
  }
  return HexCheck::kOk;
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
  HexCheck check = TakeImage(&lines, std::min(limit, kHexImageBytes), &image);
  if (check == HexCheck::kOk) check = CheckRest(&lines);
  if (check != HexCheck::kOk) return Refused(check, lines.Number());
  return image;
}
