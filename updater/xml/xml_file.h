// Reading an XML file into UTF-16: byte-order marks, declared encodings, the UTF-8 check.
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
};

struct XmlBom {
  unsigned char m_bytes[3];
  int m_nLength;
  const wchar_t* m_pszName;
  int m_nFlag;
};
extern const XmlBom XmlBomTable[3];

// Opens the file by the mode bits of info.m_nOpenFlags; in read mode detects the byte-order
// mark and the declared encoding and leaves the stream after the mark.
bool XmlOpenFile(XmlFileInfo& info, const wchar_t* path);
// Reads m_nBytesToRead bytes into text as UTF-16.
bool XmlBytesToText(XmlString& text, XmlFileInfo& info);
// Reads m_nBytesToRead bytes into buffer, drops NUL units and swaps big-endian units.
bool XmlReadBytes(void* buffer, XmlFileInfo& info);
// The system's text for the calling thread's last error, up to its first line break.
XmlString XmlLastErrorText();
