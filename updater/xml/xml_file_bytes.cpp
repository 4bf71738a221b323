/*
 * Turns a file's bytes into UTF-16 without touching the file itself. XmlExamineFileStart settles
 * the encoding from the first bytes: a byte-order mark, a declared encoding or the '<' rule.
 * XmlCleanUnits tidies the bytes once they are read, and XmlDecodeBytes converts them through the
 * converter passed in. XmlFileInfo carries the flags, counts, encoding name and status text from
 * step to step, and XmlLoadStatus joins the open's status with the read's.
 */
#include "xml_file_bytes.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "xml_code_pages.h"
#include "xml_sniffer.h"
#include "xml_utf8.h"

// The marks are tried in this order; only the UTF-8 mark uses all three bytes, and the two-byte
// marks leave their third byte unused.
const XmlBom XmlBomTable[3] = {
    {{0xEF, 0xBB, 0xBF}, 3, XML_TEXT("UTF-8"), XML_FLAG_UTF8_BOM},
    {{0xFF, 0xFE, 0}, 2, XML_TEXT("UTF-16LE"), XML_FLAG_UTF16LE},
    {{0xFE, 0xFF, 0}, 2, XML_TEXT("UTF-16BE"), XML_FLAG_UTF16BE},
};

namespace {

constexpr int kBomFlags = XML_FLAG_UTF8_BOM | XML_FLAG_UTF16LE | XML_FLAG_UTF16BE;

XmlString Counted(const char* format, int number) {
  char text[64];
  std::snprintf(text, sizeof text, format, number);
  return XmlAsciiText(text);
}

// The declared encoding in the first bytes of a file without a byte-order mark.
XmlString SniffBytes(const unsigned char* bytes, int n, XmlToUtf16 toUtf16) {
  // One unit per byte is enough room for UTF-8 into UTF-16, and the extra zero keeps the text
  // terminated for the sniffer whatever the conversion wrote.
  std::vector<XmlChar> text(static_cast<size_t>(n) + 1, 0);
  toUtf16(XML_TEXT("UTF-8"), bytes, n, text.data(), n);
  return XmlSniffEncoding(text.data());
}

}  // namespace

void XmlSetEncodingStatus(XmlFileInfo& info, bool bom) {
  if (info.m_strEncodingName.empty()) return;
  info.m_strReadStatus = info.m_strEncodingName + (bom ? XML_TEXT(" BOM +") : XML_TEXT("")) + XML_TEXT(" ");
}

int XmlExamineFileStart(XmlFileInfo& info, const unsigned char* bytes, int n, XmlToUtf16 toUtf16) {
  // Clears any mark flag the caller left, so the only mark flag left set is the one found here.
  info.m_nOpenFlags &= ~kBomFlags;
  info.m_nUnitSize = 1;
  int bomLength = 0;
  for (const XmlBom& bom : XmlBomTable) {
    if (bom.m_nLength <= n && std::equal(bom.m_bytes, bom.m_bytes + bom.m_nLength, bytes)) {
      info.m_nOpenFlags |= bom.m_nFlag;
      info.m_nFileBytes -= bom.m_nLength;
      if (bom.m_nLength == 2) info.m_nUnitSize = 2;
      info.m_strEncodingName = bom.m_pszName;
      bomLength = bom.m_nLength;
      break;
    }
  }
  if (bomLength == 0) {
    info.m_strEncodingName = SniffBytes(bytes, n, toUtf16);
    // The '<' rule: with no mark and no declared encoding but markup at the first byte, UTF-8 is
    // taken provisionally, and XmlDecodeBytes checks it strictly.
    if (info.m_strEncodingName.empty() && bytes[0] == '<') {
      info.m_strEncodingName = XML_TEXT("UTF-8");
      info.m_bUtf8ByMarkup = true;
    }
  }
  XmlSetEncodingStatus(info, bomLength != 0);
  return bomLength;
}

void XmlCleanUnits(void* buffer, XmlFileInfo& info) {
  // For example 7 UTF-16 bytes give 3 units; with one NUL unit removed, the status reads "length 3
  // (1 nulls removed) ".
  int units = info.m_nBytesToRead / info.m_nUnitSize;  // a trailing odd byte of UTF-16 is dropped
  info.m_strReadStatus = Counted("length %d ", units);
  int kept = 0;
  if (info.m_nUnitSize == 2) {
    auto* wide = static_cast<uint16_t*>(buffer);
    kept = static_cast<int>(std::remove(wide, wide + units, uint16_t{0}) - wide);
  } else {
    auto* narrow = static_cast<unsigned char*>(buffer);
    kept = static_cast<int>(std::remove(narrow, narrow + units, 0) - narrow);
  }
  if (kept != units) info.m_strReadStatus += Counted("(%d nulls removed) ", units - kept);
  units = kept;
  if (info.m_nUnitSize == 2 && (info.m_nOpenFlags & XML_FLAG_UTF16BE)) {
    auto* wide = static_cast<uint16_t*>(buffer);
    for (int i = 0; i < units; ++i) wide[i] = static_cast<uint16_t>((wide[i] >> 8) | (wide[i] << 8));
    info.m_strReadStatus += XML_TEXT("endian swap ");
  }
  info.m_nUnitsRead = units;
}

void XmlDecodeBytes(XmlString& text, XmlFileInfo& info, const unsigned char* bytes, XmlToUtf16 toUtf16) {
  const int count = info.m_nUnitsRead;
  // A Latin-1 or 1252 name such as "b\xE4se.bmp", "\xC4\xD6.bmp" or "b\xE4\xF6\xFC.bmp" must
  // not become U+FFFD because the file happens to begin with '<'. The lenient check takes
  // the last two for UTF-8, so the rule holds only for well-formed UTF-8, and bytes that
  // are not take the ANSI code page.
  if (info.m_bUtf8ByMarkup && !XmlIsStrictUtf8(bytes, bytes + count)) {
    info.m_strEncodingName.clear();
    info.m_bMarkupRuleDropped = true;
  }
  // A dropped '<' rule also skips the lenient check, so bytes that failed the strict check never
  // become UTF-8.
  if (info.m_strEncodingName.empty()) {
    if (!info.m_bMarkupRuleDropped && XmlIsUtf8(bytes, bytes + count)) info.m_strEncodingName = XML_TEXT("UTF-8");
    info.m_strReadStatus += XML_TEXT("(used UTF-8 detection) ");
  }
  // The source counts whole units of its encoding.
  const int page = XmlCodePageFromName(info.m_strEncodingName);
  // The converter counts units of the source encoding: 8 bytes are 2 units for UTF-32, 4 for page
  // 1200 and 8 for any other page.
  const int units = page == XML_CODE_PAGE_UTF32 ? count / 4 : page == 1200 ? count / 2 : count;
  const int wide = toUtf16(info.m_strEncodingName, bytes, units, nullptr, 0);
  text.resize(static_cast<size_t>(std::max(wide, 0)));
  // A second pass whose count differs from the first clears the text, so a partial conversion
  // never reaches the document.
  if (wide > 0 && toUtf16(info.m_strEncodingName, bytes, units, &text[0], wide) != wide) text.clear();
  info.m_strReadStatus += Counted("to %d wide chars ", static_cast<int>(text.size()));
}

XmlString XmlLoadStatus(const XmlString& openStatus, const XmlFileInfo& info) {
  // When the '<' rule was dropped, the open's status still names UTF-8; it is discarded, and with
  // the name cleared the status becomes "ANSI ".
  XmlString status = info.m_bMarkupRuleDropped ? XmlString() : openStatus;
  if (status.empty()) {
    status = info.m_strEncodingName.empty() ? XmlAsciiText("ANSI ") : info.m_strEncodingName + XML_TEXT(" ");
  }
  return status + info.m_strReadStatus;
}
