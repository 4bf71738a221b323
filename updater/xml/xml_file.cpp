/*
 * Loads an XML file into UTF-16 on Windows. XmlOpenFile opens the file in the mode its flags pick.
 * For reading it checks the length, hands the first bytes to XmlExamineFileStart and seeks past
 * any byte-order mark. XmlBytesToText then reads the rest: straight into the string for UTF-16,
 * otherwise through XmlDecodeBytes with SystemToUtf16 as the converter. CXmlDoc::LoadFile runs
 * open, read and close on one XmlFileInfo and merges the open's status with the read's, so
 * XmlOpenFile must come before XmlBytesToText.
 */
#include "xml_file.h"

#include <windows.h>

#include <algorithm>
#include <climits>
#include <new>
#include <cstdint>
#include <vector>

#include "xml_code_pages.h"
#include "xml_convert.h"
#include "xml_doc.h"
#include "xml_sniffer.h"
#include "xml_utf8.h"

namespace {

constexpr int kSniffBytes = 1024;
constexpr int kModeFlags = XML_FLAG_READ | XML_FLAG_WRITE | XML_FLAG_APPEND;

// The system's converters behind the portable byte handling.
int SystemToUtf16(const XmlString& sourceName, const void* source, int count, XmlChar* destination, int room) {
  // m_nResultUnits carries the destination's room in, so a null destination with a room of 0 makes
  // XmlConvertText only count.
  XmlConversion conv;
  conv.m_strTargetName = L"UTF-16";
  conv.m_strSourceName = sourceName;
  conv.m_pSource = source;
  conv.m_nSourceUnits = count;
  conv.m_nResultUnits = room;
  return XmlConvertText(conv, destination);
}

bool OpenForWriting(XmlFileInfo& info) {
  info.m_nUnitSize = 1;
  if (info.m_nOpenFlags & XML_FLAG_APPEND) {
    // When appending, the existing length decides below whether a mark is written; a length past
    // INT_MAX is clamped, and a failed tell counts as an empty file.
    _fseeki64(info.m_pFile.get(), 0, SEEK_END);
    const long long position = _ftelli64(info.m_pFile.get());
    info.m_nFileBytes = position > 0 ? static_cast<int>(std::min<long long>(position, INT_MAX)) : 0;
  }
  // Only an empty file gets a byte-order mark, and the first table entry whose flag the caller set
  // wins; with the UTF-8 and a UTF-16 flag both set, the UTF-8 mark is written.
  if (info.m_nFileBytes != 0) return true;
  for (const XmlBom& bom : XmlBomTable) {
    if ((info.m_nOpenFlags & bom.m_nFlag) == 0) continue;
    if (fwrite(bom.m_bytes, 1, static_cast<size_t>(bom.m_nLength), info.m_pFile.get()) !=
        static_cast<size_t>(bom.m_nLength)) {
      info.m_strReadStatus = XmlLastErrorText();
      return false;
    }
    if (bom.m_nLength == 2) {
      info.m_nUnitSize = 2;
      info.m_strEncodingName = bom.m_pszName;
    }
    XmlSetEncodingStatus(info, true);
    break;
  }
  return true;
}

}  // namespace

XmlString XmlLastErrorText() {
  wchar_t text[100];
  const DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                      GetLastError(), 0, text, 100, nullptr);
  if (length == 0) return XmlString();
  XmlString message(text, length);
  // Everything from the first CR or LF is cut, so the message fits in one status line.
  return message.substr(0, message.find_first_of(L"\r\n"));
}

bool XmlOpenFile(XmlFileInfo& info, const wchar_t* path) {
  info.m_strReadStatus.clear();
  const wchar_t* mode = (info.m_nOpenFlags & XML_FLAG_APPEND)  ? L"ab"
                        : (info.m_nOpenFlags & XML_FLAG_WRITE) ? L"wb"
                                                               : L"rb";
  info.m_pFile.reset(_wfopen(path, mode));
  if (!info.m_pFile) {
    info.m_strReadStatus = XmlLastErrorText();
    return false;
  }
  if ((info.m_nOpenFlags & XML_FLAG_READ) == 0) return OpenForWriting(info);

  FILE* file = info.m_pFile.get();
  _fseeki64(file, 0, SEEK_END);
  const long long size = _ftelli64(file);
  _fseeki64(file, 0, SEEK_SET);
  if (size < 0 || size > INT_MAX) {  // the lengths and offsets of a document are 32-bit
    SetLastError(size < 0 ? ERROR_READ_FAULT : ERROR_ARITHMETIC_OVERFLOW);
    info.m_strReadStatus = XmlLastErrorText();
    info.m_pFile.reset();
    return false;
  }
  info.m_nFileBytes = static_cast<int>(size);
  // At most the first 1,024 bytes are examined; an empty file skips the examination, so
  // XmlExamineFileStart never reads a first byte that is not there, and no encoding name is set.
  const int n = std::min(info.m_nFileBytes, kSniffBytes);
  if (n == 0) return true;
  std::vector<unsigned char> bytes(static_cast<size_t>(n));
  if (fread(bytes.data(), 1, bytes.size(), file) != bytes.size()) {
    info.m_strReadStatus = XmlLastErrorText();
    info.m_pFile.reset();
    return false;
  }
  // XmlExamineFileStart returns the mark's length, so the seek leaves the stream at the first byte
  // after the mark, or at 0 without one; m_nFileBytes already excludes the mark.
  _fseeki64(file, XmlExamineFileStart(info, bytes.data(), n, SystemToUtf16), SEEK_SET);
  return true;
}

bool XmlReadBytes(void* buffer, XmlFileInfo& info) {
  const size_t bytes = static_cast<size_t>(info.m_nBytesToRead);
  if (fread(buffer, 1, bytes, info.m_pFile.get()) != bytes) {
    info.m_strReadStatus = XmlLastErrorText();
    return false;
  }
  XmlCleanUnits(buffer, info);
  return true;
}

bool XmlBytesToText(XmlString& text, XmlFileInfo& info) {
  info.m_strReadStatus.clear();
  const int n = info.m_nBytesToRead;
  if (n == 0) {
    info.m_strReadStatus = L"0 length ";
    return true;
  }
  if (info.m_nOpenFlags & (XML_FLAG_UTF16LE | XML_FLAG_UTF16BE)) {
    // Room for every byte read, an odd last byte included.
    text.resize(static_cast<size_t>(n / 2 + 1));
    if (!XmlReadBytes(text.data(), info)) {
      text.clear();
      return false;
    }
    // Shrinks to the units kept: for example 7 bytes with one NUL unit give 3 units read and 2
    // kept.
    text.resize(static_cast<size_t>(info.m_nUnitsRead));
    return true;
  }
  std::vector<unsigned char> bytes(static_cast<size_t>(n));
  if (!XmlReadBytes(bytes.data(), info)) return false;
  XmlDecodeBytes(text, info, bytes.data(), SystemToUtf16);
  return true;
}

bool CXmlDoc::LoadFile(const wchar_t* path, XmlString* pStatus, int* pFlags) {
  XmlString status;
  bool ok = false;
  try {
    XmlFileInfo info;
    // Always a read: mode bits left in the caller's flags must not open the file for writing.
    info.m_nOpenFlags = ((pFlags != nullptr ? *pFlags : 0) & ~kModeFlags) | XML_FLAG_READ;
    ok = XmlOpenFile(info, path);
    status = info.m_strReadStatus;
    m_strXml.clear();
    if (ok) {
      // The whole remainder after the mark is read in one go.
      info.m_nBytesToRead = info.m_nFileBytes;
      ok = XmlBytesToText(m_strXml, info);
      info.m_pFile.reset();
      // The mode bits are dropped before the flags go back to the caller, so what returns is the
      // caller's own flags plus the flag of the mark found.
      info.m_nOpenFlags &= ~kModeFlags;
      status = XmlLoadStatus(status, info);
      if (pFlags != nullptr) *pFlags = info.m_nOpenFlags;
    }
  } catch (const std::bad_alloc&) {
    // A file too large for memory reads as one that cannot be read.
    XmlString().swap(m_strXml);
    status = XmlOutOfMemoryText();
    ok = false;
  }
  if (pStatus != nullptr) *pStatus = status;
  return ok;
}
