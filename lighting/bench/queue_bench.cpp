// Queue cost between two threads beside a plain mutex-and-condition-variable queue of the
// same capacity and design (one mutex, two conditions, batch pop, notify under the lock) but
// without the thread-identity checks, measured in the same run with the rounds interleaved.
// Prints one BENCH line per case (see scripts/bench): nanoseconds per item, best and median.
// Both queues run with the same placement, both threads on one core, so that the ratio does
// not follow where the scheduler happens to put the two threads.
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "spsc_queue.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kItems = 200000;
constexpr int kTrips = 20000;
constexpr int kRounds = 15;

// The partner: the same ring of 64 slots (63 usable) behind one mutex and two conditions.
class PlainQueue {
 public:
  bool push(void* item) {
    std::unique_lock<std::mutex> lock(mutex_);
    space_.wait(lock, [this] { return (write_ + 1) % 64 != read_; });
    slots_[write_] = item;
    write_ = (write_ + 1) % 64;
    data_.notify_one();
    return true;
  }
  uint32_t pop(void** out, uint32_t max) {
    std::unique_lock<std::mutex> lock(mutex_);
    data_.wait(lock, [this] { return read_ != write_; });
    uint32_t n = 0;
    while (n < max && read_ != write_) {
      out[n++] = slots_[read_];
      read_ = (read_ + 1) % 64;
    }
    space_.notify_one();
    return n;
  }

 private:
  void* slots_[64] = {};
  uint32_t write_ = 0, read_ = 0;
  std::mutex mutex_;
  std::condition_variable space_, data_;
};

struct QueueSide {
  spsc_queue* q = spsc_queue_create();
  ~QueueSide() { spsc_queue_destroy(q); }
  void push(void* item) { q->push(item, -1); }
  uint32_t pop(void** out, uint32_t max) { return q->pop(out, max, -1); }
};

struct PlainSide {
  PlainQueue q;
  void push(void* item) { q.push(item); }
  uint32_t pop(void** out, uint32_t max) { return q.pop(out, max); }
};

// Keeps the process, and so every thread it starts later, on the first core it may use.
void PinToOneCore() {
  cpu_set_t allowed;
  if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) std::abort();
  int cpu = 0;
  while (!CPU_ISSET(cpu, &allowed)) ++cpu;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(cpu, &one);
  if (sched_setaffinity(0, sizeof one, &one) != 0) std::abort();
}

void* Item(int i) { return reinterpret_cast<void*>(uintptr_t(i + 1)); }

// Producer streams kItems; the consumer takes batches of up to `batch`. ns per item.
template <class Side>
double Streamed(uint32_t batch) {
  Side side;
  const auto start = Clock::now();
  std::thread consumer([&] {
    void* out[63];
    for (int got = 0; got < kItems;) got += int(side.pop(out, batch));
  });
  for (int i = 0; i < kItems; ++i) side.push(Item(i));
  consumer.join();
  return std::chrono::duration<double, std::nano>(Clock::now() - start).count() / kItems;
}

// One item goes out on the request side and comes back on the response side. ns per trip.
template <class Side>
double RoundTrip() {
  Side requests, responses;
  const auto start = Clock::now();
  std::thread worker([&] {
    void* out[1];
    for (int i = 0; i < kTrips; ++i) {
      requests.pop(out, 1);
      responses.push(out[0]);
    }
  });
  void* back[1];
  for (int i = 0; i < kTrips; ++i) {
    requests.push(Item(i));
    responses.pop(back, 1);
  }
  worker.join();
  return std::chrono::duration<double, std::nano>(Clock::now() - start).count() / kTrips;
}

struct Stats {
  double best, median;
};

Stats Summarise(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return {v.front(), v[v.size() / 2]};
}

template <class Ours, class Partner>
void Compare(const char* name, const char* goal, Ours ours, Partner partner) {
  std::vector<double> a, b;
  for (int round = 0; round < kRounds; ++round) {
    a.push_back(ours());
    b.push_back(partner());
  }
  const Stats s = Summarise(a), p = Summarise(b);
  std::printf("BENCH\trequest queue\t%s\tns\t%.1f\t%.1f\tmutex+condvar queue\t%.1f\t%.1f\tlower\t%s\n",
              name, s.best, s.median, p.best, p.median, goal);
}

}  // namespace

int main() {
  PinToOneCore();
  Compare("round trip", "1.1", RoundTrip<QueueSide>, RoundTrip<PlainSide>);
  Compare("stream, batch 1", "1.5", [] { return Streamed<QueueSide>(1); },
          [] { return Streamed<PlainSide>(1); });
  Compare("stream, batch 63", "1.5", [] { return Streamed<QueueSide>(63); },
          [] { return Streamed<PlainSide>(63); });
  return 0;
}
