// UTF-8 in the stand-ins: their scenario texts and the paths of their files. On Windows files
// are opened through the wide calls, so a test folder whose name the ANSI code page cannot
// spell works as any other.
#pragma once

#include <cstdio>
#include <string>

namespace standins {

// fopen with a UTF-8 path; null when the file cannot be opened.
FILE* OpenUtf8File(const std::string& path, const char* mode);

// The whole of an open file, which is closed.
std::string ReadAndClose(FILE* file);

#ifdef _WIN32
std::wstring FromUtf8(const std::string& text);
std::string ToUtf8(const std::wstring& text);
#endif

}  // namespace standins
