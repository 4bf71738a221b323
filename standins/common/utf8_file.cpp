/*
 * Converts text between UTF-8 and UTF-16 with the Win32 conversion calls, and opens files by a
 * UTF-8 path. On Windows it uses the wide fopen, and elsewhere plain fopen. ReadAndClose then
 * drains such a file in 4096-byte chunks.
 */
#include "utf8_file.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace standins {

#ifdef _WIN32
std::wstring FromUtf8(const std::string& text) {
  if (text.empty()) return std::wstring();
  // The first call, with a null buffer, only measures the wide length; the second fills a string
  // of exactly that size.
  int n = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
  return wide;
}

std::string ToUtf8(const std::wstring& text) {
  if (text.empty()) return std::string();
  int n = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<size_t>(n), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), narrow.data(), n, nullptr, nullptr);
  return narrow;
}

FILE* OpenUtf8File(const std::string& path, const char* mode) {
  return _wfopen(FromUtf8(path).c_str(), FromUtf8(mode).c_str());
}
#else
FILE* OpenUtf8File(const std::string& path, const char* mode) { return std::fopen(path.c_str(), mode); }
#endif

std::string ReadAndClose(FILE* file) {
  std::string text;
  // A null file, which OpenUtf8File returns when it cannot open, gives an empty text.
  if (!file) return text;
  char chunk[4096];
  for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, file)) > 0;) text.append(chunk, n);
  std::fclose(file);
  return text;
}

}  // namespace standins
