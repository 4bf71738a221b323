// Start-up of a DLL linked without the Visual C++ runtime library. The entry point runs
// the static initialisers that the compiler places between .CRT$XCA and .CRT$XCZ when the
// DLL is loaded (one of them registers the module with its host), and the DLL's own exit
// list (destructors of statics and atexit functions) in reverse order when it is unloaded.
#include <windows.h>

#include <cstdlib>

#include "system_thread.h"

namespace {
using Function = void(__cdecl*)();

#pragma section(".CRT$XCA", long, read)
#pragma section(".CRT$XCZ", long, read)
__declspec(allocate(".CRT$XCA")) __attribute__((used)) const Function first_initialiser = nullptr;
__declspec(allocate(".CRT$XCZ")) __attribute__((used)) const Function last_initialiser = nullptr;

// Functions registered at load and later; guarded, since a function-local static may be
// first used on any thread.
SRWLOCK exit_lock = SRWLOCK_INIT;
Function* exit_list = nullptr;
size_t exit_count = 0;
size_t exit_capacity = 0;

void RunInitialisers() {
  for (const Function* at = &first_initialiser + 1; at < &last_initialiser; ++at)
    if (*at) (*at)();
}

void RunExitList() {
  for (;;) {
    AcquireSRWLockExclusive(&exit_lock);
    const Function function = exit_count ? exit_list[--exit_count] : nullptr;
    ReleaseSRWLockExclusive(&exit_lock);
    if (!function) break;
    function();
  }
  std::free(exit_list);
  exit_list = nullptr;
  exit_capacity = 0;
}
}  // namespace

extern "C" int __cdecl atexit(Function function) {
  AcquireSRWLockExclusive(&exit_lock);
  if (exit_count == exit_capacity) {
    const size_t capacity = exit_capacity ? exit_capacity * 2 : 16;
    auto* grown = static_cast<Function*>(std::realloc(exit_list, capacity * sizeof(Function)));
    if (!grown) {
      ReleaseSRWLockExclusive(&exit_lock);
      return -1;
    }
    exit_list = grown;
    exit_capacity = capacity;
  }
  exit_list[exit_count++] = function;
  ReleaseSRWLockExclusive(&exit_lock);
  return 0;
}

// A detach with a reserved pointer is the end of the process, not an unload: the exit list
// then runs knowing it (see support::ProcessEnding).
extern "C" BOOL WINAPI _DllMainCRTStartup(HINSTANCE instance, DWORD reason, void* reserved) {
  if (reason == DLL_PROCESS_ATTACH) {
    DisableThreadLibraryCalls(instance);
    RunInitialisers();
  } else if (reason == DLL_PROCESS_DETACH) {
    if (reserved) support::NoteProcessEnd();
    RunExitList();
  }
  return TRUE;
}
