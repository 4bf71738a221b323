#include "scenario_text.h"

#include <windows.h>

// Converts in two passes, first measuring the UTF-16 length, then filling a string of exactly that
// size.
std::wstring from_utf8(const std::string& text) {
  if (text.empty()) return std::wstring();
  const int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0);
  std::wstring out(size_t(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), int(text.size()), &out[0], n);
  return out;
}
