/*
 * Implements the CString operations that need more than one line over std::wstring.
 */
#include "wide_string.h"

#include <cstdarg>
#include <cwchar>
#include <vector>

// vswprintf returns a negative count when the text does not fit, so the buffer grows fourfold
// (256, 1024, 4096 ...) until it does; va_start is redone on each pass because a va_list is used
// up.
void CString::Format(const wchar_t* format, ...) {
  std::vector<wchar_t> buffer(256);
  for (;;) {
    va_list args;
    va_start(args, format);
    int n = std::vswprintf(buffer.data(), buffer.size(), format, args);
    va_end(args);
    if (n >= 0 && static_cast<size_t>(n) < buffer.size()) {
      m_str.assign(buffer.data(), static_cast<size_t>(n));
      return;
    }
    if (buffer.size() >= (1u << 24)) {  // a format that can never fit: keep what was made
      m_str.assign(buffer.data());
      return;
    }
    buffer.resize(buffer.size() * 4);
  }
}

// A negative start becomes 0, and substr cuts an oversized count, so "abcdef".Mid(4, 10) gives
// "ef".
CString CString::Mid(int first, int count) const {
  if (first < 0) first = 0;
  if (static_cast<size_t>(first) >= m_str.size() || count == 0) return CString();
  size_t n = count < 0 ? std::wstring::npos : static_cast<size_t>(count);
  return CString(m_str.substr(static_cast<size_t>(first), n));
}

int CString::Find(wchar_t ch, int start) const {
  if (start < 0) start = 0;
  size_t at = m_str.find(ch, static_cast<size_t>(start));
  return at == std::wstring::npos ? -1 : static_cast<int>(at);
}

int CString::Find(const wchar_t* text, int start) const {
  if (start < 0) start = 0;
  // A null text searches for the empty string, which is found at start itself when start lies
  // within the string.
  size_t at = m_str.find(text ? text : L"", static_cast<size_t>(start));
  return at == std::wstring::npos ? -1 : static_cast<int>(at);
}

int CString::ReverseFind(wchar_t ch) const {
  size_t at = m_str.rfind(ch);
  return at == std::wstring::npos ? -1 : static_cast<int>(at);
}
