// Reading an XML file into UTF-16: the file operations and the system's converters around
// the portable byte handling of xml_file_bytes.h.
#pragma once

#include "xml_file_bytes.h"
#include "xml_text.h"

// Opens the file by the mode bits of info.m_nOpenFlags; in read mode detects the byte-order
// mark and the declared encoding and leaves the stream after the mark.
bool XmlOpenFile(XmlFileInfo& info, const wchar_t* path);
// Reads m_nBytesToRead bytes into text as UTF-16.
bool XmlBytesToText(XmlString& text, XmlFileInfo& info);
// Reads m_nBytesToRead bytes into buffer, drops NUL units and swaps big-endian units.
bool XmlReadBytes(void* buffer, XmlFileInfo& info);
// The system's text for the calling thread's last error, up to its first line break.
XmlString XmlLastErrorText();
