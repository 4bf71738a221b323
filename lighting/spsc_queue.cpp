#include "spsc_queue.h"

#include <chrono>
#include <new>

#include "fatal_check.h"
#include "platform_clock.h"

namespace {
constexpr uint32_t kCapacity = 64;
constexpr uint64_t kNoThread = ~uint64_t(0);

// The calling thread's id. On Linux asking for it is a system call, so each thread asks
// once; GetCurrentThreadId only reads the thread's own block and stays as it is.
uint64_t calling_thread_id() {
#ifdef _WIN32
  return current_thread_id();
#else
  thread_local const uint64_t id = current_thread_id();
  return id;
#endif
}

// The first caller owns the side; every later caller must be that thread.
bool same_thread_id(uint64_t& first) {
  const uint64_t me = calling_thread_id();
  if (first == kNoThread) first = me;
  return first == me;
}

// Waits until ready() holds or the time-out passes; returns ready().
template <class Ready>
bool wait_until_ready(std::condition_variable& cv, std::unique_lock<std::mutex>& lock,
                      int timeout_ms, Ready ready) {
  if (ready()) return true;
  if (timeout_ms == 0) return false;
  if (timeout_ms < 0) {
    cv.wait(lock, ready);
    return true;
  }
  return cv.wait_for(lock, std::chrono::milliseconds(timeout_ms), ready);
}
}  // namespace

spsc_queue* spsc_queue_create() {
  void** slots = new (std::nothrow) void*[kCapacity]();
  if (!slots) return nullptr;
  spsc_queue* q = new (std::nothrow) spsc_queue{};
  if (!q) {
    delete[] slots;
    return nullptr;
  }
  q->slots = slots;
  q->capacity = kCapacity;
  q->_first_reader = kNoThread;
  q->_first_writer = kNoThread;
  return q;
}

void spsc_queue_destroy(spsc_queue* queue) {
  if (!queue) return;
  delete[] queue->slots;
  delete queue;
}

bool spsc_queue::wait_for_data(std::unique_lock<std::mutex>& lock, int timeout_ms) {
  return wait_until_ready(data, lock, timeout_ms, [this] { return !empty(); });
}

bool spsc_queue::wait_for_space(std::unique_lock<std::mutex>& lock, int timeout_ms,
                                uint32_t& write_at) {
  const bool ok = wait_until_ready(space, lock, timeout_ms, [this] { return !full(); });
  write_at = write_index;
  return ok;
}

uint32_t spsc_queue::pop(void** out, uint32_t max_count, int timeout_ms) {
  if (max_count == 0) return 0;
  std::unique_lock<std::mutex> lock(mutex);
  FATAL_CHECK(same_thread_id(_first_reader), "spsc_queue", 165);
  if (!wait_for_data(lock, timeout_ms)) return 0;
  uint32_t taken = 0;
  while (taken < max_count && !empty()) {
    out[taken++] = slots[read_index];
    read_index = (read_index + 1) % capacity;
  }
  space.notify_one();
  return taken;
}

bool spsc_queue::push(void* item, int timeout_ms) {
  std::unique_lock<std::mutex> lock(mutex);
  FATAL_CHECK(same_thread_id(_first_writer), "spsc_queue", 147);
  uint32_t write_at = 0;
  if (!wait_for_space(lock, timeout_ms, write_at)) return false;
  slots[write_at] = item;
  write_index = (write_at + 1) % capacity;
  data.notify_one();
  return true;
}
