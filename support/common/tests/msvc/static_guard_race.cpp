// Threads race into the first use of a function-local static with a dynamic initialiser.
// Run by rundll32 (entry point Race); the process's exit code is the number of faults: the
// initialiser ran other than once, or a thread saw the static before it was initialised.
#include <windows.h>

#include <string>

namespace {
constexpr int kThreads = 16;
constexpr const char* kValue = "the value of the static";
LONG initialisations = 0;
HANDLE start_gate = nullptr;

std::string SlowValue() {
  InterlockedIncrement(&initialisations);
  Sleep(100);  // the other threads arrive meanwhile
  return kValue;
}

const std::string& SharedValue() {
  static const std::string value = SlowValue();
  return value;
}

DWORD WINAPI Racer(void*) {
  WaitForSingleObject(start_gate, INFINITE);
  return SharedValue() == kValue ? 0 : 1;
}
}  // namespace

extern "C" __declspec(dllexport) void CALLBACK Race(HWND, HINSTANCE, LPSTR, int) {
  start_gate = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE threads[kThreads];
  for (HANDLE& thread : threads) thread = CreateThread(nullptr, 0, Racer, nullptr, 0, nullptr);
  SetEvent(start_gate);
  WaitForMultipleObjects(kThreads, threads, TRUE, INFINITE);
  UINT faults = initialisations == 1 ? 0 : 1;
  for (HANDLE thread : threads) {
    DWORD code = 1;
    GetExitCodeThread(thread, &code);
    faults += code;
  }
  // A thread started afterwards reads it through its own, older epoch.
  HANDLE late = CreateThread(nullptr, 0, Racer, nullptr, 0, nullptr);
  WaitForSingleObject(late, INFINITE);
  DWORD code = 1;
  GetExitCodeThread(late, &code);
  ExitProcess(faults + code);
}
