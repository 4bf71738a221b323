// A lock that is handed over in the order it was asked for, so that a thread that takes
// it again at once cannot keep a waiting one out.
#pragma once
#include <cstdint>
#include <mutex>

#include "system_lock.h"

namespace sysinfo {
class FairLock {
 public:
  void lock() {
    std::lock_guard<support::SystemLock> guard(mutex_);
    const uint64_t ticket = next_ticket_++;
    while (serving_ != ticket) turn_.Wait(mutex_);
  }
  void unlock() {
    {
      std::lock_guard<support::SystemLock> guard(mutex_);
      ++serving_;
    }
    turn_.NotifyAll();
  }

 private:
  support::SystemLock mutex_;
  support::SystemCondition turn_;
  uint64_t next_ticket_ = 0;
  uint64_t serving_ = 0;
};
}  // namespace sysinfo
