// The helpers through which the MSVC C++ ABI guards the first initialisation of a
// function-local static with a dynamic initialiser (the Visual C++ runtime DLL would give
// them). The compiler keeps one guard per static: 0 before, -1 while a thread initialises
// it, then the epoch at which it was done. Every thread keeps in _Init_thread_epoch the
// epoch it last saw under the lock; a guard at or below it was done before, so the thread
// reads the static without the lock. Otherwise _Init_thread_header decides under the lock:
// the first thread initialises, the others wait for its footer (or its abort, after which
// one of them tries again).
#include <windows.h>

#include <climits>

namespace {
constexpr int kUninitialised = 0;
constexpr int kBeingInitialised = -1;

SRWLOCK guard_lock = SRWLOCK_INIT;
CONDITION_VARIABLE guard_changed = CONDITION_VARIABLE_INIT;
int global_epoch = INT_MIN;

// The compiler reads guards without the lock.
void SetGuard(int* guard, int value) { __atomic_store_n(guard, value, __ATOMIC_RELEASE); }
}  // namespace

extern "C" {
thread_local int _Init_thread_epoch = INT_MIN;

void _Init_thread_header(int* guard) {
  AcquireSRWLockExclusive(&guard_lock);
  while (*guard == kBeingInitialised)
    SleepConditionVariableSRW(&guard_changed, &guard_lock, INFINITE, 0);
  if (*guard == kUninitialised)
    SetGuard(guard, kBeingInitialised);  // the caller initialises it
  else
    _Init_thread_epoch = global_epoch;
  ReleaseSRWLockExclusive(&guard_lock);
}

void _Init_thread_footer(int* guard) {
  AcquireSRWLockExclusive(&guard_lock);
  ++global_epoch;
  SetGuard(guard, global_epoch);
  _Init_thread_epoch = global_epoch;
  ReleaseSRWLockExclusive(&guard_lock);
  WakeAllConditionVariable(&guard_changed);
}

void _Init_thread_abort(int* guard) {
  AcquireSRWLockExclusive(&guard_lock);
  SetGuard(guard, kUninitialised);
  ReleaseSRWLockExclusive(&guard_lock);
  WakeAllConditionVariable(&guard_changed);
}
}
