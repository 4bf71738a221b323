// The byte handling of file loading, apart from the file itself and the system's converters,
// so that it builds and runs natively too: the byte-order mark, the declared encoding, the
// '<' rule, NUL removal and byte swapping, the UTF-8 check and the two-pass conversion to
// UTF-16. The Windows loader (xml_file.h) reads the bytes and hands them over here.
#pragma once

#include <cstdio>
#include <memory>

#include "xml_text.h"

struct XmlFileClose {
  void operator()(FILE* file) const { fclose(file); }
};
using XmlFilePtr = std::unique_ptr<FILE, XmlFileClose>;

// The state of one load.
struct XmlFileInfo {
  XmlFilePtr m_pFile;
  int m_nOpenFlags = 0;   // the caller's flags, the open mode and the byte-order-mark flag
  int m_nFileBytes = 0;   // file length less the byte-order mark
  int m_nBytesToRead = 0;
  int m_nUnitSize = 1;    // 1 for 8-bit text, 2 for UTF-16
  int m_nUnitsRead = 0;   // units read less the NUL units removed
  XmlString m_strReadStatus;
  XmlString m_strEncodingName;
  // The name is "UTF-8" only by the '<' rule: it holds when the bytes read are
  // well-formed UTF-8.
  bool m_bUtf8ByMarkup = false;
  // The bytes were not well-formed UTF-8: the file reads in the ANSI code page.
  bool m_bMarkupRuleDropped = false;
};

struct XmlBom {
  unsigned char m_bytes[3];
  int m_nLength;
  const XmlChar* m_pszName;
  int m_nFlag;
};
extern const XmlBom XmlBomTable[3];

// Converts count units of source, in the named encoding, to UTF-16 at destination; a null
// destination only counts. The units produced, 0 when the conversion is refused or room
// is too small. The loader passes the system's converter.
using XmlToUtf16 = int (*)(const XmlString& sourceName, const void* source, int count, XmlChar* destination,
                           int room);

// The status of an open that found an encoding name: the name, " BOM +" after a mark, " ".
void XmlSetEncodingStatus(XmlFileInfo& info, bool bom);

// What the first n bytes of a file (n at most 1024, m_nFileBytes set) tell: the byte-order
// mark (its flag, unit size and name; m_nFileBytes less its length) or else the declared
// encoding, or "UTF-8" by the '<' rule; the status of the open. Returns the mark's length.
int XmlExamineFileStart(XmlFileInfo& info, const unsigned char* bytes, int n, XmlToUtf16 toUtf16);

// After m_nBytesToRead bytes were read into buffer: counts the units, removes NUL units and
// swaps big-endian ones (m_nUnitsRead and the status follow).
void XmlCleanUnits(void* buffer, XmlFileInfo& info);

// Turns the m_nUnitsRead 8-bit units of bytes into text: the UTF-8 check when no encoding
// is known (and the '<' rule's strict check), then the conversion in two passes, the first
// only counting.
void XmlDecodeBytes(XmlString& text, XmlFileInfo& info, const unsigned char* bytes, XmlToUtf16 toUtf16);

// The status of a whole load: the open's status, or, when it named no encoding (or its
// "UTF-8" by the '<' rule did not hold), the encoding name found by the read or "ANSI";
// then the read's status.
XmlString XmlLoadStatus(const XmlString& openStatus, const XmlFileInfo& info);
