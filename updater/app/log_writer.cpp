#include "log_writer.h"

#include <cstdio>
#include <string>

CString g_strLogDir = L"C:\\LOG";
CString g_strLogName;
int g_bLogEnable = 0;
int g_bLogOverwrite = 0;

namespace {
constexpr int kLineBytes = 260;  // every 8-bit text of the writer fits this, terminator included

// The text in the thread's ANSI code page, cut to fit the line buffer; false when cut.
bool ToAnsi(const CString& text, std::string* out) {
  int needed = ::WideCharToMultiByte(CP_THREAD_ACP, 0, text, text.GetLength(), nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<size_t>(needed > 0 ? needed : 0), '\0');
  if (needed > 0) {
    ::WideCharToMultiByte(CP_THREAD_ACP, 0, text, text.GetLength(), bytes.data(), needed, nullptr, nullptr);
  }
  bool whole = bytes.size() <= kLineBytes - 1;
  if (!whole) bytes.resize(kLineBytes - 1);
  *out = bytes;
  return whole;
}
}  // namespace

void WriteLog(const CString& text) {
  if (!g_bLogEnable) return;
  SYSTEMTIME now;
  ::GetLocalTime(&now);
  CString line;
  line.Format(L"%02d:%02d:%02d:%03d ::  ", now.wHour, now.wMinute, now.wSecond, now.wMilliseconds);
  line += text;
  std::string bytes;
  ToAnsi(line, &bytes);  // a long line is written cut
  WriteLogText(bytes.c_str());
}

void WriteLogText(const char* text) {
  SYSTEMTIME now;
  ::GetLocalTime(&now);
  char line[kLineBytes];
  // The text is data, never a format; a line that does not fit is cut.
  std::snprintf(line, sizeof line, "%02d:%02d:%02d:%03d ::  %s", now.wHour, now.wMinute, now.wSecond,
                now.wMilliseconds, text);
  CString name;
  name.Format(L"%ls%04d%02d%02d_%ls.log", static_cast<LPCWSTR>(g_strLogDir), now.wYear, now.wMonth, now.wDay,
              static_cast<LPCWSTR>(g_strLogName));
  std::string fileName;
  if (!ToAnsi(name, &fileName)) return;  // a cut name would name another file
  FILE* file = std::fopen(fileName.c_str(), g_bLogOverwrite == 1 ? "w" : "a");
  if (!file) return;
  std::fputs(line, file);
  std::fputs("\n", file);
  std::fclose(file);
}
