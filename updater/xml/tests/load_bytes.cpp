/*
 * Runs the loader's byte steps on a buffer in memory. LoadBytes hands up to the first 1024 bytes
 * to XmlExamineFileStart, which sets the open flags and status and returns the length of any mark.
 * It then reads the bytes after that mark. UTF-16 input is copied straight into the text and
 * trimmed by XmlCleanUnits; anything else goes through XmlCleanUnits and then XmlDecodeBytes with
 * the given converter. PortableToUtf16 is the default converter: it maps the encoding name to a
 * page and decodes with Decode. XmlLoadStatus joins the examination's status with the read status.
 */
#include "load_bytes.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "xml_code_pages.h"
#include "xml_utf8.h"

namespace {

// Writes one code point as UTF-16. Values above 0x10FFFF become U+FFFD, values below 0x10000 take
// one unit, and the rest take a surrogate pair. Example: 0x1F600 less 0x10000 is 0xF600, which
// gives 0xD83D and then 0xDE00.
void Append(uint32_t codePoint, std::vector<XmlChar>* out) {
  if (codePoint > 0x10FFFF) codePoint = 0xFFFD;
  if (codePoint < 0x10000) {
    out->push_back(static_cast<XmlChar>(codePoint));
    return;
  }
  codePoint -= 0x10000;
  out->push_back(static_cast<XmlChar>(0xD800 | (codePoint >> 10)));
  out->push_back(static_cast<XmlChar>(0xDC00 | (codePoint & 0x3FF)));
}

// count is read as bytes for page 65001 and for the default branch. It is read as two-byte units
// for 1200 and 1201, and as four-byte units for UTF-32.
std::vector<XmlChar> Decode(int page, const unsigned char* bytes, int count) {
  std::vector<XmlChar> out;
  if (page == 65001) {
    for (const unsigned char *at = bytes, *end = bytes + count; at < end;) {
      const unsigned char* before = at;
      const int c = XmlDecodeUtf8Char(at, end);
      Append(c < 0 ? 0xFFFD : static_cast<uint32_t>(c), &out);
      // XmlDecodeUtf8Char advances at past what it consumed. If it did not move, stepping one byte
      // keeps the loop from spinning on the same byte forever.
      if (at == before) ++at;
    }
  } else if (page == 1200 || page == 1201) {
    for (int i = 0; i < count; ++i) {
      // Page 1200 takes the low byte first and 1201 the high byte first.
      const int lo = page == 1200 ? 0 : 1;
      out.push_back(static_cast<XmlChar>(bytes[2 * i + lo] | bytes[2 * i + 1 - lo] << 8));
    }
  } else if (page == XML_CODE_PAGE_UTF32) {
    for (int i = 0; i < count; ++i) {
      const unsigned char* u = bytes + 4 * i;
      // The value is read little-endian. The top byte is shifted as unsigned so it cannot land in
      // the sign bit of an int.
      Append(static_cast<uint32_t>(u[0] | u[1] << 8 | u[2] << 16) | static_cast<uint32_t>(u[3]) << 24, &out);
    }
  } else {
    // Every other page maps each byte to the unit of the same value, so the byte 0xE4 gives
    // U+00E4.
    out.assign(bytes, bytes + count);
  }
  return out;
}

}  // namespace

int PortableToUtf16(const XmlString& sourceName, const void* source, int count, XmlChar* destination, int room) {
  const std::vector<XmlChar> units = Decode(XmlCodePageFromName(sourceName), static_cast<const unsigned char*>(source), count);
  const int n = static_cast<int>(units.size());
  // A null destination only asks for the unit count, so a caller can size its buffer before
  // converting.
  if (destination == nullptr) return n;
  if (n > room) return 0;
  std::copy(units.begin(), units.end(), destination);
  return n;
}

LoadedBytes LoadBytes(const uint8_t* data, size_t size, XmlToUtf16 toUtf16) {
  constexpr size_t kSniffBytes = 1024;
  XmlFileInfo info;
  info.m_nOpenFlags = XML_FLAG_READ;
  info.m_nFileBytes = static_cast<int>(size);
  // An empty buffer skips the examination entirely and leaves the mark at 0.
  const int n = static_cast<int>(std::min(size, kSniffBytes));
  const int mark = n > 0 ? XmlExamineFileStart(info, data, n, toUtf16) : 0;
  // The examination's status is kept before the read status is cleared, because XmlLoadStatus
  // combines both.
  XmlString status = info.m_strReadStatus;
  LoadedBytes loaded;
  info.m_nBytesToRead = info.m_nFileBytes;
  const size_t bytes = static_cast<size_t>(info.m_nBytesToRead);
  info.m_strReadStatus.clear();
  if (bytes == 0) {
    info.m_strReadStatus = XmlAsciiText("0 length ");
  } else if (info.m_nOpenFlags & (XML_FLAG_UTF16LE | XML_FLAG_UTF16BE)) {
    // UTF-16 bytes go straight into the text, which is sized for bytes/2 units plus one. The text
    // is then trimmed to the unit count that XmlCleanUnits leaves in m_nUnitsRead.
    loaded.text.resize(bytes / 2 + 1);
    std::memcpy(&loaded.text[0], data + mark, bytes);
    XmlCleanUnits(&loaded.text[0], info);
    loaded.text.resize(static_cast<size_t>(info.m_nUnitsRead));
  } else {
    std::vector<unsigned char> buffer(data + mark, data + mark + bytes);
    XmlCleanUnits(buffer.data(), info);
    XmlDecodeBytes(loaded.text, info, buffer.data(), toUtf16);
  }
  loaded.status = XmlLoadStatus(status, info);
  // The read flag set above is masked out, so callers see only what the examination added, such as
  // a mark flag.
  loaded.flags = info.m_nOpenFlags & ~XML_FLAG_READ;
  return loaded;
}
