// info.ini in the program folder, section "VERSION": the readers of its keys, the seven
// global strings, and the paths built from the program folder.
#pragma once

#include "../framework/wide_string.h"

extern CString g_strFirmwarePath;  // full path of the firmware file, set once the file was found
extern CString g_strIcName;        // IC_NAME
extern CString g_strStatus;        // the current status text
extern CString g_strFwExt;         // FWEXT reduced to "hex" or "bin"
extern CString g_strFwType;        // FWTYPE
extern CString g_strFwChecksum;    // FWCHECKSUM as text
extern CString g_strTitle;         // TITLE

constexpr wchar_t kIniSection[] = L"VERSION";
constexpr wchar_t kDefaultTitle[] = L"Orvel Firmware Updater";
constexpr int kPathBufferChars = 260;  // every path is built in a buffer of this many characters

// A text key; a missing file, section or key gives the default; at most 2047 characters.
CString ReadIniString(LPCWSTR iniPath, LPCWSTR section, LPCWSTR key, LPCWSTR defaultText);
// An integer key (GetPrivateProfileIntW, default 0).
int ReadIniInt(LPCWSTR iniPath, LPCWSTR section, LPCWSTR key);
// A hexadecimal key ("000A", "0x000A"); no leading hex digit gives 0, overflow saturates.
int ReadIniHex(LPCWSTR iniPath, LPCWSTR section, LPCWSTR key);

// FWEXT as the program uses it: "hex" when it is exactly "hex", else "bin".
CString ReduceFwExt(const CString& ext);

// Drive and folder of a full file path.
struct ProgramFolder {
  CString drive;
  CString dir;
};
// Splits the running program's path; false when it does not fit the path buffer.
bool GetProgramFolder(ProgramFolder* folder);
// drive + dir + name + "." + ext as the run-time library's path composer joins them;
// false when the result does not fit the path buffer (terminator included).
bool ComposePath(const ProgramFolder& folder, const CString& name, const CString& ext, CString* path);
