/*
 * Reads keys from an INI file through the Windows private-profile calls, holds the seven global
 * strings the updater shares, and builds file paths from the program's folder. GetProgramFolder
 * splits the running executable's path into drive and folder; ComposePath then joins that split
 * with a name and extension, and refuses any result of kPathBufferChars characters or more.
 */
#include "config.h"

#include <cwchar>
#include <vector>

CString g_strFirmwarePath;
CString g_strIcName;
CString g_strStatus;
CString g_strFwExt;
CString g_strFwType;
CString g_strFwChecksum;
CString g_strTitle;

CString ReadIniString(LPCWSTR iniPath, LPCWSTR section, LPCWSTR key, LPCWSTR defaultText) {
  std::vector<wchar_t> buffer(2048, L'\0');
  DWORD length = ::GetPrivateProfileStringW(section, key, defaultText, buffer.data(),
                                            static_cast<DWORD>(buffer.size()), iniPath);
  // The string is built from the returned length, so neither the terminator nor the unused part of
  // the buffer becomes part of it.
  return CString(buffer.data(), static_cast<int>(length));
}

int ReadIniInt(LPCWSTR iniPath, LPCWSTR section, LPCWSTR key) {
  return static_cast<int>(::GetPrivateProfileIntW(section, key, 0, iniPath));
}

int ReadIniHex(LPCWSTR iniPath, LPCWSTR section, LPCWSTR key) {
  CString text = ReadIniString(iniPath, section, key, L"");
  return static_cast<int>(std::wcstol(text, nullptr, 16));
}

CString ReduceFwExt(const CString& ext) { return ext == L"hex" ? CString(L"hex") : CString(L"bin"); }

bool GetProgramFolder(ProgramFolder* folder) {
  wchar_t path[kPathBufferChars];
  DWORD length = ::GetModuleFileNameW(nullptr, path, kPathBufferChars);
  if (length == 0 || length >= kPathBufferChars) return false;
  wchar_t drive[_MAX_DRIVE];
  wchar_t dir[kPathBufferChars];
  if (_wsplitpath_s(path, drive, _MAX_DRIVE, dir, kPathBufferChars, nullptr, 0, nullptr, 0) != 0) return false;
  folder->drive = drive;
  folder->dir = dir;
  return true;
}

bool ComposePath(const ProgramFolder& folder, const CString& name, const CString& ext, CString* path) {
  std::wstring joined = folder.drive.str();
  if (!folder.dir.IsEmpty()) {
    joined += folder.dir.str();
    wchar_t last = joined.back();
    if (last != L'\\' && last != L'/') joined += L'\\';
  }
  joined += name.str();
  if (!ext.IsEmpty()) {
    // An extension that already starts with a dot gets no second one, so "hex" and ".hex" both
    // give name.hex.
    if (ext.str().front() != L'.') joined += L'.';
    joined += ext.str();
  }
  if (joined.size() >= static_cast<size_t>(kPathBufferChars)) return false;
  *path = joined;
  return true;
}
