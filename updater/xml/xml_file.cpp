#include "xml_file.h"

#include <windows.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

#include "xml_code_pages.h"
#include "xml_convert.h"
#include "xml_doc.h"
#include "xml_sniffer.h"
#include "xml_utf8.h"

const XmlBom XmlBomTable[3] = {
    {{0xEF, 0xBB, 0xBF}, 3, L"UTF-8", XML_FLAG_UTF8_BOM},
    {{0xFF, 0xFE, 0}, 2, L"UTF-16LE", XML_FLAG_UTF16LE},
    {{0xFE, 0xFF, 0}, 2, L"UTF-16BE", XML_FLAG_UTF16BE},
};

namespace {

constexpr int kSniffBytes = 1024;
constexpr int kBomFlags = XML_FLAG_UTF8_BOM | XML_FLAG_UTF16LE | XML_FLAG_UTF16BE;
constexpr int kModeFlags = XML_FLAG_READ | XML_FLAG_WRITE | XML_FLAG_APPEND;

XmlString Counted(const wchar_t* format, int number) {
  wchar_t text[64];
  swprintf(text, 64, format, number);
  return text;
}

void SetEncodingStatus(XmlFileInfo& info, bool bom) {
  if (info.m_strEncodingName.empty()) return;
  info.m_strReadStatus = info.m_strEncodingName + (bom ? L" BOM +" : L"") + L" ";
}

// The declared encoding in the first bytes of a file without a byte-order mark.
XmlString SniffBytes(const std::vector<unsigned char>& bytes) {
  std::vector<wchar_t> text(bytes.size() + 1, 0);
  XmlConversion conv;
  conv.m_strTargetName = L"UTF-16";
  conv.m_strSourceName = L"UTF-8";
  conv.m_pSource = bytes.data();
  conv.m_nSourceUnits = static_cast<int>(bytes.size());
  conv.m_nResultUnits = static_cast<int>(bytes.size());
  XmlConvertText(conv, text.data());
  return XmlSniffEncoding(text.data());
}

bool OpenForWriting(XmlFileInfo& info) {
  info.m_nUnitSize = 1;
  if (info.m_nOpenFlags & XML_FLAG_APPEND) {
    _fseeki64(info.m_pFile.get(), 0, SEEK_END);
    const long long position = _ftelli64(info.m_pFile.get());
    info.m_nFileBytes = position > 0 ? static_cast<int>(std::min<long long>(position, INT_MAX)) : 0;
  }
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
    SetEncodingStatus(info, true);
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
  const int n = std::min(info.m_nFileBytes, kSniffBytes);
  if (n == 0) return true;
  std::vector<unsigned char> bytes(static_cast<size_t>(n));
  if (fread(bytes.data(), 1, bytes.size(), file) != bytes.size()) {
    info.m_strReadStatus = XmlLastErrorText();
    info.m_pFile.reset();
    return false;
  }
  info.m_nOpenFlags &= ~kBomFlags;
  info.m_nUnitSize = 1;
  int bomLength = 0;
  for (const XmlBom& bom : XmlBomTable) {
    if (bom.m_nLength <= n && std::equal(bom.m_bytes, bom.m_bytes + bom.m_nLength, bytes.begin())) {
      info.m_nOpenFlags |= bom.m_nFlag;
      info.m_nFileBytes -= bom.m_nLength;
      if (bom.m_nLength == 2) info.m_nUnitSize = 2;
      info.m_strEncodingName = bom.m_pszName;
      bomLength = bom.m_nLength;
      break;
    }
  }
  _fseeki64(file, bomLength, SEEK_SET);
  if (bomLength == 0) {
    info.m_strEncodingName = SniffBytes(bytes);
    if (info.m_strEncodingName.empty() && bytes[0] == '<') info.m_strEncodingName = L"UTF-8";
  }
  SetEncodingStatus(info, bomLength != 0);
  return true;
}

bool XmlReadBytes(void* buffer, XmlFileInfo& info) {
  const size_t bytes = static_cast<size_t>(info.m_nBytesToRead);
  if (fread(buffer, 1, bytes, info.m_pFile.get()) != bytes) {
    info.m_strReadStatus = XmlLastErrorText();
    return false;
  }
  int units = info.m_nBytesToRead / info.m_nUnitSize;  // a trailing odd byte of UTF-16 is dropped
  info.m_strReadStatus = Counted(L"length %d ", units);
  int kept = 0;
  if (info.m_nUnitSize == 2) {
    auto* wide = static_cast<uint16_t*>(buffer);
    kept = static_cast<int>(std::remove(wide, wide + units, uint16_t{0}) - wide);
  } else {
    auto* narrow = static_cast<unsigned char*>(buffer);
    kept = static_cast<int>(std::remove(narrow, narrow + units, 0) - narrow);
  }
  if (kept != units) info.m_strReadStatus += Counted(L"(%d nulls removed) ", units - kept);
  units = kept;
  if (info.m_nUnitSize == 2 && (info.m_nOpenFlags & XML_FLAG_UTF16BE)) {
    auto* wide = static_cast<uint16_t*>(buffer);
    for (int i = 0; i < units; ++i) wide[i] = static_cast<uint16_t>((wide[i] >> 8) | (wide[i] << 8));
    info.m_strReadStatus += L"endian swap ";
  }
  info.m_nUnitsRead = units;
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
    text.resize(static_cast<size_t>(info.m_nUnitsRead));
    return true;
  }
  std::vector<unsigned char> bytes(static_cast<size_t>(n));
  if (!XmlReadBytes(bytes.data(), info)) return false;
  const unsigned char* begin = bytes.data();
  const int count = info.m_nUnitsRead;
  if (info.m_strEncodingName.empty()) {
    if (XmlIsUtf8(begin, begin + count)) info.m_strEncodingName = L"UTF-8";
    info.m_strReadStatus += L"(used UTF-8 detection) ";
  }
  XmlConversion conv;
  conv.m_strTargetName = L"UTF-16";
  conv.m_strSourceName = info.m_strEncodingName;
  conv.m_pSource = begin;
  // The source counts whole units of its encoding.
  const int page = XmlCodePageFromName(info.m_strEncodingName);
  conv.m_nSourceUnits = page == XML_CODE_PAGE_UTF32 ? count / 4 : page == 1200 ? count / 2 : count;
  const int units = XmlConvertText(conv, nullptr);
  text.resize(static_cast<size_t>(units));
  conv.m_nResultUnits = units;
  if (units > 0 && XmlConvertText(conv, text.data()) != units) text.clear();
  info.m_strReadStatus += Counted(L"to %d wide chars ", static_cast<int>(text.size()));
  return true;
}

bool CXmlDoc::LoadFile(const wchar_t* path, XmlString* pStatus, int* pFlags) {
  XmlFileInfo info;
  // Always a read: mode bits left in the caller's flags must not open the file for writing.
  info.m_nOpenFlags = ((pFlags != nullptr ? *pFlags : 0) & ~kModeFlags) | XML_FLAG_READ;
  bool ok = XmlOpenFile(info, path);
  XmlString status = info.m_strReadStatus;
  m_strXml.clear();
  if (ok) {
    info.m_nBytesToRead = info.m_nFileBytes;
    ok = XmlBytesToText(m_strXml, info);
    info.m_pFile.reset();
    info.m_nOpenFlags &= ~kModeFlags;
    if (status.empty()) status = info.m_strEncodingName.empty() ? XmlString(L"ANSI ") : info.m_strEncodingName + L" ";
    status += info.m_strReadStatus;
    if (pFlags != nullptr) *pFlags = info.m_nOpenFlags;
  }
  if (pStatus != nullptr) *pStatus = status;
  return ok;
}
