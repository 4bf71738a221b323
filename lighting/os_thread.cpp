/*
 * Starts and joins threads on Windows or POSIX. A heap packet carries the entry and its argument
 * to the new thread, which copies the packet and frees it before calling the entry, so the creator
 * never has to wait; when creation fails the creator frees it instead. Joining waits for the
 * thread, then resets the handle so a second join does nothing.
 */
#include "os_thread.h"

#include <cstdarg>
#include <cstdio>
#include <new>

namespace {
struct thread_start {
  void (*entry)(void*);
  void* arg;
};

// Formats into a 256-byte buffer; a formatting error leaves the format text itself.
void format_name(char (&buffer)[256], const char* format, va_list args) {
  // vsnprintf cuts long output to 255 characters plus the terminator.
  if (std::vsnprintf(buffer, sizeof buffer, format, args) < 0)
    std::snprintf(buffer, sizeof buffer, "%s", format);
}
}  // namespace

#ifdef _WIN32
#include <windows.h>

namespace {
DWORD WINAPI run_thread(void* p) {
  const thread_start start = *static_cast<thread_start*>(p);
  delete static_cast<thread_start*>(p);
  start.entry(start.arg);
  return 0;
}
}  // namespace

bool os_thread_start(os_thread& out, void (*entry)(void*), void* arg) {
  auto* start = new (std::nothrow) thread_start{entry, arg};
  if (!start) return false;
  DWORD id = 0;
  HANDLE h = CreateThread(nullptr, 0, run_thread, start, 0, &id);
  if (!h) {
    delete start;
    return false;
  }
  out.handle = h;
  out.id = id;
  return true;
}

void os_thread_join(os_thread& thread) {
  if (!thread.handle) return;
  WaitForSingleObject(thread.handle, INFINITE);
  CloseHandle(thread.handle);
  thread = os_thread{};
}

void set_thread_name(const char* format, ...) {
  using set_description_fn = HRESULT(WINAPI*)(HANDLE, PCWSTR);
  HMODULE kernel32 = GetModuleHandleA("Kernel32.dll");
  if (!kernel32) return;
  // Looked up at run time; where kernel32 lacks it, naming does nothing.
  auto set_description = reinterpret_cast<set_description_fn>(
      reinterpret_cast<void*>(GetProcAddress(kernel32, "SetThreadDescription")));
  if (!set_description) return;
  char text[256];
  va_list args;
  va_start(args, format);
  format_name(text, format, args);
  va_end(args);
  wchar_t wide[256];
  size_t n = 0;
  // Each byte becomes one wide character with no code-page conversion; at most 255 are copied and
  // the text always ends in a terminator.
  for (; n < 255 && text[n]; ++n) wide[n] = wchar_t(int16_t(static_cast<signed char>(text[n])));
  wide[n] = 0;
  set_description(GetCurrentThread(), wide);
}

#else
#include <pthread.h>

namespace {
void* run_thread(void* p) {
  const thread_start start = *static_cast<thread_start*>(p);
  delete static_cast<thread_start*>(p);
  start.entry(start.arg);
  return nullptr;
}
}  // namespace

bool os_thread_start(os_thread& out, void (*entry)(void*), void* arg) {
  auto* start = new (std::nothrow) thread_start{entry, arg};
  if (!start) return false;
  pthread_t t;
  if (pthread_create(&t, nullptr, run_thread, start) != 0) {
    delete start;
    return false;
  }
  // Only the handle is set here; id keeps whatever value it had.
  out.handle = reinterpret_cast<void*>(t);
  return true;
}

void os_thread_join(os_thread& thread) {
  if (!thread.handle) return;
  pthread_join(reinterpret_cast<pthread_t>(thread.handle), nullptr);
  thread = os_thread{};
}

// Linux keeps 15 characters of a thread's name.
void set_thread_name(const char* format, ...) {
  char text[256];
  va_list args;
  va_start(args, format);
  format_name(text, format, args);
  va_end(args);
  // Cut at index 15 so the name fits the 16 bytes pthread_setname_np accepts; a longer one would
  // be refused.
  text[15] = 0;
  pthread_setname_np(pthread_self(), text);
}
#endif
