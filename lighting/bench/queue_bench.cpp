// Queue throughput between two threads, beside a plain lock-free ring of the same size
// measured in the same run. Prints nanoseconds per item and the ratio to the ring.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <thread>

#include "spsc_queue.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kItems = 200000;
constexpr int kRounds = 5;

// Baseline: single-producer single-consumer ring with acquire/release indices, spinning.
struct LockFreeRing {
  void* slots[64];
  std::atomic<uint32_t> write{0}, read{0};
  bool push(void* item) {
    uint32_t w = write.load(std::memory_order_relaxed);
    uint32_t next = (w + 1) % 64;
    if (next == read.load(std::memory_order_acquire)) return false;
    slots[w] = item;
    write.store(next, std::memory_order_release);
    return true;
  }
  uint32_t pop(void** out, uint32_t max) {
    uint32_t r = read.load(std::memory_order_relaxed), n = 0;
    uint32_t w = write.load(std::memory_order_acquire);
    while (n < max && r != w) {
      out[n++] = slots[r];
      r = (r + 1) % 64;
    }
    read.store(r, std::memory_order_release);
    return n;
  }
};

struct QueueSide {
  spsc_queue* q = spsc_queue_create();
  ~QueueSide() { spsc_queue_destroy(q); }
  void push(void* item) { q->push(item, -1); }
  uint32_t pop(void** out, uint32_t max) { return q->pop(out, max, -1); }
};

struct RingSide {
  LockFreeRing ring;
  void push(void* item) {
    while (!ring.push(item)) std::this_thread::yield();
  }
  uint32_t pop(void** out, uint32_t max) {
    uint32_t n;
    while ((n = ring.pop(out, max)) == 0) std::this_thread::yield();
    return n;
  }
};

// Producer streams kItems; the consumer takes batches of up to `batch`.
template <class Side>
double streamed_ns_per_item(uint32_t batch) {
  double best = 1e30;
  for (int round = 0; round < kRounds; ++round) {
    Side side;
    auto start = Clock::now();
    std::thread consumer([&] {
      void* out[63];
      for (int got = 0; got < kItems;) got += side.pop(out, batch);
    });
    for (int i = 0; i < kItems; ++i) side.push(reinterpret_cast<void*>(uintptr_t(i + 1)));
    consumer.join();
    double ns = std::chrono::duration<double, std::nano>(Clock::now() - start).count() / kItems;
    if (ns < best) best = ns;
  }
  return best;
}

// One item goes out on the request side and comes back on the response side.
template <class Side>
double round_trip_ns(int trips) {
  double best = 1e30;
  for (int round = 0; round < kRounds; ++round) {
    Side requests, responses;
    auto start = Clock::now();
    std::thread worker([&] {
      void* out[1];
      for (int i = 0; i < trips; ++i) {
        requests.pop(out, 1);
        responses.push(out[0]);
      }
    });
    void* back[1];
    for (int i = 0; i < trips; ++i) {
      requests.push(reinterpret_cast<void*>(uintptr_t(i + 1)));
      responses.pop(back, 1);
    }
    worker.join();
    double ns = std::chrono::duration<double, std::nano>(Clock::now() - start).count() / trips;
    if (ns < best) best = ns;
  }
  return best;
}

void report(const char* name, double queue_ns, double ring_ns) {
  std::printf("%-22s queue %9.1f ns   lock-free ring %9.1f ns   ratio %.2f\n", name, queue_ns,
              ring_ns, queue_ns / ring_ns);
}

}  // namespace

int main() {
  report("round trip", round_trip_ns<QueueSide>(20000), round_trip_ns<RingSide>(20000));
  report("stream, batch 1", streamed_ns_per_item<QueueSide>(1), streamed_ns_per_item<RingSide>(1));
  report("stream, batch 63", streamed_ns_per_item<QueueSide>(63), streamed_ns_per_item<RingSide>(63));
  return 0;
}
