// A joinable thread whose creation reports failure instead of throwing.
#pragma once
#include <cstdint>

struct os_thread {
  void* handle = nullptr;  // the Windows thread handle, or the pthread id
  uint64_t id = 0;         // the thread's id as the queue checks it
};

// false when the thread could not be created; out is then left empty.
bool os_thread_start(os_thread& out, void (*entry)(void*), void* arg);
void os_thread_join(os_thread& thread);

// Names the calling thread from a printf format (at most 255 characters).
void set_thread_name(const char* format, ...);
