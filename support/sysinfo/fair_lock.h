// A lock that is handed over in the order it was asked for, so that a thread that takes
// it again at once cannot keep a waiting one out.
#pragma once
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace sysinfo {
class FairLock {
 public:
  void lock() {
    std::unique_lock<std::mutex> guard(mutex_);
    const uint64_t ticket = next_ticket_++;
    turn_.wait(guard, [&] { return serving_ == ticket; });
  }
  void unlock() {
    {
      std::lock_guard<std::mutex> guard(mutex_);
      ++serving_;
    }
    turn_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable turn_;
  uint64_t next_ticket_ = 0;
  uint64_t serving_ = 0;
};
}  // namespace sysinfo
