// Started by the Windows hidden-start tests: appends one JSON line describing how it was
// started (process id, command line, directory and executable as UTF-8, the show-window
// request of its start-up information and a marker from the environment) to the file named
// by ORVEL_RECORD, then waits ORVEL_HOLD_MS.
#include <windows.h>

#include <cstdlib>
#include <string>

#include "json_text.h"

namespace {
std::string Utf8(const wchar_t* text) {
  const int bytes = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (bytes <= 1) return std::string();
  std::string out(static_cast<size_t>(bytes), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, &out[0], bytes, nullptr, nullptr);
  out.resize(static_cast<size_t>(bytes) - 1);
  return out;
}

std::string Variable(const char* name) {
  char value[1024];
  const DWORD length = GetEnvironmentVariableA(name, value, sizeof value);
  return length && length < sizeof value ? std::string(value, length) : std::string();
}
}  // namespace

int main() {
  const std::string record = Variable("ORVEL_RECORD");
  if (record.empty()) return 0;
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  GetStartupInfoA(&startup);
  wchar_t folder[MAX_PATH] = L"";
  GetCurrentDirectoryW(MAX_PATH, folder);
  wchar_t exe[MAX_PATH] = L"";
  GetModuleFileNameW(nullptr, exe, MAX_PATH);

  const std::string line =
      "{\"pid\":" + std::to_string(GetCurrentProcessId()) +
      ",\"commandLine\":" + JsonQuoted(Utf8(GetCommandLineW())) +
      ",\"cwd\":" + JsonQuoted(Utf8(folder)) + ",\"exe\":" + JsonQuoted(Utf8(exe)) +
      ",\"flags\":" + std::to_string(startup.dwFlags) +
      ",\"show\":" + std::to_string(startup.wShowWindow) +
      ",\"marker\":" + JsonQuoted(Variable("ORVEL_MARKER")) + "}\n";
  const HANDLE file = CreateFileA(record.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 1;
  DWORD written = 0;
  const BOOL ok = WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
  CloseHandle(file);

  const std::string hold = Variable("ORVEL_HOLD_MS");
  if (!hold.empty()) Sleep(static_cast<DWORD>(std::atoi(hold.c_str())));
  return ok && written == line.size() ? 0 : 1;
}
