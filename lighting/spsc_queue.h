// Bounded blocking queue of item pointers for exactly one producer thread and one
// consumer thread. 64 slots, 63 usable. Time-outs in ms: negative waits until the
// condition holds, 0 does not wait, positive waits at most that long.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <mutex>

struct alignas(64) spsc_queue {  // whole cache lines: the two queues of a pair never share one
  void** slots;
  uint32_t capacity;
  uint32_t write_index;
  uint32_t read_index;
  std::mutex mutex;
  std::condition_variable space;
  std::condition_variable data;
  uint64_t _first_reader;
  uint64_t _first_writer;

  // Returns the number of items taken into out (0..max_count).
  uint32_t pop(void** out, uint32_t max_count, int timeout_ms);
  // Returns true when the item was stored.
  bool push(void* item, int timeout_ms);

 private:
  bool empty() const { return read_index == write_index; }
  bool full() const { return (write_index + 1) % capacity == read_index; }
  bool wait_for_data(std::unique_lock<std::mutex>& lock, int timeout_ms);
  bool wait_for_space(std::unique_lock<std::mutex>& lock, int timeout_ms, uint32_t& write_at);
};

spsc_queue* spsc_queue_create();
void spsc_queue_destroy(spsc_queue* queue);
