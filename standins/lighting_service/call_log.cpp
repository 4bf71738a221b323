/*
 * Appends each call as one line to the file named by the log environment variable, serialized by a
 * process-wide mutex so lines from different threads don't interleave; with no variable set,
 * nothing is written.
 */
#include "call_log.h"

#include <cstdio>
#include <mutex>

namespace {
std::mutex g_log_mutex;
}

std::string hex32(HRESULT hr) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(hr));
  return text;
}

void log_call(const std::string& object, const std::string& call, const std::string& text) {
  wchar_t path[MAX_PATH];
  const DWORD n = GetEnvironmentVariableW(L"ORVEL_LIGHTING_LOG", path, MAX_PATH);
  // An unset variable gives 0 and a path too long for the buffer gives its required size, and both
  // skip logging.
  if (n == 0 || n >= MAX_PATH) return;
  std::lock_guard<std::mutex> lock(g_log_mutex);
  FILE* f = _wfopen(path, L"ab");
  if (!f) return;
  std::fprintf(f, "%lu %s %s %s\n", GetCurrentThreadId(), object.c_str(), call.c_str(),
               text.c_str());
  std::fclose(f);
}
