/*
 * Windows reads the performance counter. Elsewhere CLOCK_MONOTONIC is read in nanoseconds with a
 * frequency of 1e9, so 2,500,000,000 ticks convert unchanged to 2 s plus 500,000,000 ns.
 */
#include "platform_clock.h"

#ifdef _WIN32
#include <windows.h>

int64_t perf_counter_frequency() {
  LARGE_INTEGER f;
  QueryPerformanceFrequency(&f);
  return f.QuadPart;
}

int64_t perf_counter_value() {
  LARGE_INTEGER c;
  QueryPerformanceCounter(&c);
  return c.QuadPart;
}

uint64_t current_thread_id() { return GetCurrentThreadId(); }

#else
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

// The monotonic clock stands in for the performance counter, counting nanoseconds.
int64_t perf_counter_frequency() { return 1000000000; }

int64_t perf_counter_value() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

// The kernel's thread id, distinct for each thread of the process.
uint64_t current_thread_id() { return uint64_t(syscall(SYS_gettid)); }
#endif
