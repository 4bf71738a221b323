// The wide string class of the framework: a value type over UTF-16 text.
#pragma once

#include <windows.h>

#include <string>

class CString {
 public:
  CString() = default;
  CString(const wchar_t* text) : m_str(text ? text : L"") {}  // NOLINT: implicit like the framework's
  CString(const wchar_t* text, int length) : m_str(text, static_cast<size_t>(length)) {}
  CString(const std::wstring& text) : m_str(text) {}  // NOLINT

  operator LPCWSTR() const { return m_str.c_str(); }  // NOLINT
  const std::wstring& str() const { return m_str; }

  int GetLength() const { return static_cast<int>(m_str.size()); }
  bool IsEmpty() const { return m_str.empty(); }
  void Empty() { m_str.clear(); }

  // printf-style formatting into this string ("%ls" for wide texts).
  void Format(const wchar_t* format, ...);

  // Characters from first, count of them (all to the end when count is negative).
  CString Mid(int first, int count = -1) const;
  CString Left(int count) const { return Mid(0, count); }
  // Position of the first or last occurrence, -1 when there is none.
  int Find(wchar_t ch, int start = 0) const;
  int Find(const wchar_t* text, int start = 0) const;
  int ReverseFind(wchar_t ch) const;

  CString& operator+=(const CString& other) {
    m_str += other.m_str;
    return *this;
  }
  friend CString operator+(CString a, const CString& b) { return a += b; }
  friend bool operator==(const CString& a, const CString& b) { return a.m_str == b.m_str; }
  friend bool operator!=(const CString& a, const CString& b) { return a.m_str != b.m_str; }
  friend bool operator==(const CString& a, const wchar_t* b) { return a.m_str == (b ? b : L""); }
  friend bool operator!=(const CString& a, const wchar_t* b) { return !(a == b); }

 private:
  std::wstring m_str;
};
