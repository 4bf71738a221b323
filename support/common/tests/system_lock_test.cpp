#include "system_lock.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

namespace {
TEST(SystemLock, KeepsOneThreadAtATimeAndWakesTheWaiters) {
  support::SystemLock lock;
  support::SystemCondition changed;
  int counter = 0;
  bool go = false;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      std::unique_lock<support::SystemLock> held(lock);
      while (!go) changed.Wait(lock);
      held.unlock();
      for (int i = 0; i < 10000; ++i) {
        std::lock_guard<support::SystemLock> guard(lock);
        ++counter;
      }
    });
  }
  {
    std::lock_guard<support::SystemLock> guard(lock);
    go = true;
  }
  changed.NotifyAll();
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(counter, 40000);
}
}  // namespace
