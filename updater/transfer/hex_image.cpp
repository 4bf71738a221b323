#include "hex_image.h"

#include <algorithm>

namespace {
constexpr char kFirstLine[] = ":020000040000FA";
constexpr char kFirstLineWt32[] = ":020000041000EA";
constexpr size_t kRecordHead = 9;      // colon, count, address, type
constexpr size_t kFullRecordChars = 43;  // 16 data bytes

int Nibble(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

int ByteAt(const std::string& line, size_t at) { return Nibble(line[at]) << 4 | Nibble(line[at + 1]); }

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

// The next line without its end; false at the end of the text.
bool NextLine(const std::string& text, size_t* at, std::string* line) {
  if (*at >= text.size()) return false;
  size_t end = text.find('\n', *at);
  if (end == std::string::npos) end = text.size();
  *line = text.substr(*at, end - *at);
  if (!line->empty() && line->back() == '\r') line->pop_back();
  *at = end + 1;
  return true;
}

// Appends a record's data bytes; false when they do not fit.
bool Append(const std::string& line, size_t limit, HexImage* image) {
  size_t count = (line.size() - kRecordHead - 2) / 2;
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
}  // namespace

bool HexFirstLineAccepted(const std::string& line, bool wt32) {
  return line == kFirstLine || (wt32 && line == kFirstLineWt32);
}

HexImage ParseHexImage(const std::string& text, bool wt32, size_t limit) {
  limit = std::min(limit, kHexImageBytes);
  size_t at = 0;
  std::string line;
  NextLine(text, &at, &line);
  if (!HexFirstLineAccepted(line, wt32)) return Refused(HexCheck::kBadFirstLine, 1);
  HexImage image;
  image.bytes.assign(kHexImageBytes, 0);
  for (size_t number = 2;; ++number) {
    // The end of the text reads as an empty line: it ends the image and adds nothing.
    if (!NextLine(text, &at, &line) || line.empty()) break;
    if (!WellFormed(line)) return Refused(HexCheck::kCorrupt, number);
    if (!Append(line, limit, &image)) return Refused(HexCheck::kTooLarge, number);
    if (line.size() != kFullRecordChars) break;
  }
  return image;
}
