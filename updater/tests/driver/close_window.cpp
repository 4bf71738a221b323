// Starts a program, waits for its top-level window of the given class, closes it as a
// person would and checks that the program ends.
// usage: close_window <program.exe> <window class>
#include <windows.h>

#include <cstdio>
#include <string>

namespace {
// Polls FindWindowW by class every 100 ms, so a 30000 ms timeout means at most 300 looks. The
// match can be a top-level window of that class from any process, not only the one started here.
HWND wait_for_window(const wchar_t* cls, DWORD timeout_ms) {
  for (DWORD waited = 0; waited < timeout_ms; waited += 100) {
    if (HWND hwnd = FindWindowW(cls, nullptr)) return hwnd;
    Sleep(100);
  }
  return nullptr;
}
}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: close_window <program> <window class>\n");
    return 2;
  }
  // The path is quoted so that one with spaces stays a single first argument.
  std::wstring cmd = L"\"" + std::wstring(argv[1]) + L"\"";
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(argv[1], cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
    std::fprintf(stderr, "cannot start the program (%lu)\n", GetLastError());
    return 1;
  }
  // Only the process handle is waited on, so the thread handle is closed at once.
  CloseHandle(pi.hThread);
  int rc = 0;
  if (HWND hwnd = wait_for_window(argv[2], 30000)) {
    // Posting returns without waiting, so the 30000 ms wait below covers how long the program
    // takes to react and exit.
    PostMessageW(hwnd, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(pi.hProcess, 30000) != WAIT_OBJECT_0) {
      std::fprintf(stderr, "the program did not end after its window was closed\n");
      TerminateProcess(pi.hProcess, 1);
      rc = 1;
    }
  } else {
    std::fprintf(stderr, "no window appeared\n");
    TerminateProcess(pi.hProcess, 1);
    rc = 1;
  }
  DWORD code = 0;
  // After TerminateProcess the exit code is 1, but rc is already 1, so the check below is skipped.
  GetExitCodeProcess(pi.hProcess, &code);
  CloseHandle(pi.hProcess);
  if (rc == 0 && code != 0) {
    std::fprintf(stderr, "the program ended with %lu\n", code);
    rc = 1;
  }
  if (rc == 0) std::printf("window opened and closed; exit code 0\n");
  return rc;
}
