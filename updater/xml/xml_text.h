// Text type of the XML reader: 16-bit units (wchar_t on Windows, char16_t elsewhere, so the
// portable core also builds and runs natively).
#pragma once

#include <string>

#ifdef _WIN32
using XmlChar = wchar_t;
#define XML_TEXT(s) L##s
#else
using XmlChar = char16_t;
#define XML_TEXT(s) u##s
#endif

static_assert(sizeof(XmlChar) == 2, "the XML reader works in UTF-16 units");

using XmlString = std::basic_string<XmlChar>;

// Document flags (CXmlDoc's flags word and the loader's working copy).
enum : int {
  XML_FLAG_UTF16LE = 0x1,
  XML_FLAG_UTF8_BOM = 0x4,
  XML_FLAG_IGNORE_CASE = 0x8,
  XML_FLAG_READ = 0x10,
  XML_FLAG_WRITE = 0x20,
  XML_FLAG_APPEND = 0x40,
  XML_FLAG_UTF16BE = 0x80,
};

// The number in decimal ("%d").
XmlString XmlIntToText(int number);

// An ASCII text as UTF-16.
XmlString XmlAsciiText(const char* text);

// The status text of a load or parse that ran out of memory.
inline XmlString XmlOutOfMemoryText() { return XmlAsciiText("Out of memory"); }

// Space, tab, LF or CR.
inline bool XmlIsBlank(XmlChar c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// A-Z folded to a-z; every other unit unchanged.
inline XmlChar XmlFoldCase(XmlChar c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<XmlChar>(c + ('a' - 'A')) : c;
}
