/*
 * Checks the monotonic clock in three ways: the tick-to-nanosecond conversion against exact
 * expected values, the end of the process when the clock is read before it is set up, and that
 * readings count from the latest setup rather than the first.
 */
#include "mono_clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

// ticks_to_ns truncates instead of rounding. 5 ticks at 3 Hz is 1666666666.67 ns and must give
// 1666666666. In the 3 GHz year, the 2999999999 leftover ticks must give 999999999 ns and not
// carry into a further second.
TEST(MonoClock, TicksToNanoseconds) {
  struct Case {
    int64_t ticks, freq, ns;
  };
  const Case cases[] = {
      {0, 10000000, 0},
      {1, 10000000, 100},
      {9999999, 10000000, 999999900},
      {10000000, 10000000, 1000000000},
      {123456789, 10000000, 12345678900},
      // A hundred years at 10 MHz: the plain product would overflow.
      {10000000LL * 86400 * 365 * 100 + 7, 10000000, 3153600000000000700},
      // A year at 3 GHz.
      {3000000000LL * 86400 * 365 + 2999999999, 3000000000, 31536000999999999},
      {1, 3, 333333333},
      {5, 3, 1666666666},
      {1000000000LL * 3600 + 1, 1000000000, 3600000000001},
  };
  for (const Case& c : cases) EXPECT_EQ(ticks_to_ns(c.ticks, c.freq), c.ns) << c.ticks << "/" << c.freq;
}

using MonoClockDeathTest = ::testing::Test;

TEST_F(MonoClockDeathTest, ReadingBeforeSetUpEndsTheProcess) {
  // The threadsafe style runs the test binary again for this test alone, so the child process has
  // not run the timer_setup of any other test.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(timer_now_ns(), "_clk.initialized == 0xABCDABCD");
}

TEST(MonoClock, CountsFromTheLastSetUp) {
  timer_setup();
  const uint64_t first = timer_now_ns();
  EXPECT_LT(first, 1000000000u);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  const uint64_t later = timer_now_ns();
  // 45 ms instead of the 50 slept leaves slack for the granularity of sleep and timer.
  EXPECT_GE(later - first, 45000000u);

  timer_setup();
  // Setting up again moves the origin, so a fresh reading falls below one taken 50 ms into the
  // earlier run.
  EXPECT_LT(timer_now_ns(), later);
}

}  // namespace
