/*
 * Checks sync_position against a table of expected positions and refusals. It takes an LED count,
 * effect, speed, direction, a millisecond shift and the elapsed time. Effects or speeds out of
 * range end the process. It then checks sync_device, which reads the monotonic clock, computes the
 * position and either returns early without touching the device or forwards the position to the
 * device's synchronize call and returns its result.
 */
#include "sync_timing.h"

#include <gtest/gtest.h>

#include "fake_lighting.h"
#include "mono_clock.h"

namespace {

struct position_case {
  const char* what;
  int32_t leds;
  uint32_t effect;
  int32_t speed;
  uint32_t direction;
  int32_t shift;
  double ms;
  bool refused;
  uint64_t position;
};

// Gives negative expectations in the unsigned form the function returns. For example, 67680 −
// 2147483647 becomes 2^64 − 2147415967.
constexpr uint64_t wrap(int64_t v) { return uint64_t(v); }

// With speed 0 and 4 LEDs, effects 2 and 6 give 67680 + ms + shift. For example, 67680 + 1000 −
// 68681 = −1, which is the all-bits-set case. For effect 6, the phase (ms + shift) within its 5640
// ms cycle must lie between 71 and 5569 inclusive.
const position_case kPositions[] = {
    {"effect 2 at 1 s", 4, 2, 0, 0, 0, 1000, false, 68680},
    {"effect 6 near the cycle end", 4, 6, 0, 0, 0, 5600, true, 0},
    {"effect 6 inside the cycle", 4, 6, 0, 0, 0, 5500, false, 73180},
    {"effect 8 speed 2 inside its wider guard", 4, 8, 2, 0, 0, 50, true, 0},
    {"effect 8 speed 2 past its guard", 4, 8, 2, 0, 0, 150, false, 5432},
    {"effect 9, 8 LEDs, direction 2", 8, 9, 0, 2, 0, 1000, false, 22958},
    {"effect 9, 8 LEDs, other direction", 8, 9, 0, 1, 0, 1000, false, 12158},
    {"effect 12 speed -2 with a negative shift", 4, 12, -2, 0, -100, 3000, false, 29100},
    // Guard boundaries: 71 ms on either side of a cycle edge is refused, 71 itself is not.
    {"guard start, just inside", 4, 6, 0, 0, 0, 70.999, true, 0},
    {"guard start, on the limit", 4, 6, 0, 0, 0, 71, false, 67751},
    {"guard end, on the limit", 4, 6, 0, 0, 0, 5569, false, 73249},
    {"guard end, just inside", 4, 6, 0, 0, 0, 5569.5, true, 0},
    {"effect 8 speed 1 guard is 86", 4, 8, 1, 0, 0, 85.9, true, 0},
    {"effect 8 speed 1 past 86", 4, 8, 1, 0, 0, 86, false, 5421},
    {"effect 8 negative speed keeps 71", 4, 8, -1, 0, 0, 71, false, 5426},
    {"effect 9 has no guard", 4, 9, 0, 0, 0, 0, false, 7200},
    {"a shift moves the phase", 4, 6, 0, 0, -30, 1000, false, 68650},
    {"a shift moves the phase onto the edge", 4, 6, 0, 0, -1000, 1000, true, 0},
    // The 8-LED table.
    {"effect 7, 8 LEDs, direction 2", 8, 7, 0, 2, 0, 1000, false, 15420},
    {"effect 7, 8 LEDs, other direction", 8, 7, 0, 0, 0, 1000, false, 6780},
    {"effect 7, 4 LEDs", 4, 7, 0, 2, 0, 1000, false, 5700},
    {"effect 11, 8 LEDs, speed 2", 8, 11, 2, 0, 0, 1000, false, 18555},
    {"effect 12, 8 LEDs, speed 1 (27.7 as a float)", 8, 12, 1, 0, 0, 1000, false, 41403},
    // Negative positions wrap modulo 2^64, and all bits set is a position like any other.
    {"large negative shift", 4, 2, 0, 0, -2147483647, 0, false, wrap(67680 - 2147483647LL)},
    {"position -1 is not a refusal", 4, 2, 0, 0, -68681, 1000, false, ~uint64_t(0)},
};

TEST(SyncPosition, FollowsTheTimingTables) {
  for (const auto& c : kPositions) {
    const auto p = sync_position(c.leds, c.effect, c.speed, c.direction, c.shift, c.ms);
    EXPECT_EQ(p.refused, c.refused) << c.what;
    // A refused result's position is not compared, so the 0 in refused rows has no meaning.
    if (!c.refused) {
      EXPECT_EQ(p.position, c.position) << c.what;
    }
  }
}

TEST(SyncPosition, HugeElapsedTimesStayDefined) {
  const auto p = sync_position(4, 2, 2, 0, -2147483647, 1.8e13);
  EXPECT_FALSE(p.refused);
  // With speed 2, effect 2 gives (112800 + ms) × 0.6 + shift, whose base 112800 × 0.6 is 67680. At
  // 1.8e13 ms the product still fits in int64 before the shift is added.
  EXPECT_EQ(p.position, uint64_t(int64_t((188 * 50 * 12 + 1.8e13) * (30.0 / 50) - 2147483647)));
}

TEST(SyncPositionDeath, EffectAndSpeedOutsideTheirRangesEndTheProcess) {
  // sync_position itself aborts on these values, whereas sync_device below returns 0 for effects
  // outside 2..13.
  EXPECT_DEATH(sync_position(4, 14, 0, 0, 0, 0), "2 <= effect && effect <= 13");
  EXPECT_DEATH(sync_position(4, 2, 3, 0, 0, 0), "-2 <= speed && speed <= 2");
}

class SyncDevice : public ::testing::Test {
 protected:
  void SetUp() override {
    // sync_device reads the clock, which ends the process if it was never set up.
    timer_setup();
    caps.led_count = 4;
  }
  call_journal journal;
  fake_device device{journal, "dev"};
  device_caps caps;
};

TEST_F(SyncDevice, EffectsOutsideTwoToThirteenSucceedWithoutACall) {
  EXPECT_EQ(sync_device(&device, &caps, 1, 0, 0, 0, 0), 0);
  EXPECT_EQ(sync_device(&device, &caps, 14, 0, 0, 0, 0), 0);
  // Even a null device and null caps give 0 here, so the effect range is checked before them.
  EXPECT_EQ(sync_device(nullptr, nullptr, 14, 0, 0, 0, 0), 0);
  EXPECT_TRUE(journal.lines().empty());
}

TEST_F(SyncDevice, MissingDeviceDataIsMinusOne) {
  EXPECT_EQ(sync_device(nullptr, &caps, 2, 0, 0, 0, 0), -1);
  EXPECT_EQ(sync_device(&device, nullptr, 2, 0, 0, 0, 0), -1);
}

TEST_F(SyncDevice, StartInTheFutureCountsAsOneNanosecond) {
  device.sync_result = 5;
  // A start after now is taken as 1 ns elapsed, which gives effect 2's zero-time position 67680.
  EXPECT_EQ(sync_device(&device, &caps, 2, 0, 0, ~uint64_t(0), 0), 5);
  EXPECT_EQ(journal.lines(), std::vector<std::string>{"dev synchronize 2 67680"});
}

TEST_F(SyncDevice, RefusedPositionIsReportedAndNotSent) {
  // Phase 5610 + a few ms of a 5640 ms cycle: inside the end guard for seconds to come.
  EXPECT_EQ(sync_device(&device, &caps, 6, 0, 0, timer_now_ns(), -30), kSyncRefused);
  EXPECT_EQ(kSyncRefused, -1610608033);
  EXPECT_TRUE(journal.lines().empty());
}

TEST_F(SyncDevice, DeviceFailureComesBackUnchanged) {
  device.sync_result = int32_t(0x80004005);
  // A shift of 2000 puts the phase near 2000 ms, far from both guards, so the call reaches the
  // device and its failure code passes through unchanged.
  EXPECT_EQ(sync_device(&device, &caps, 6, 0, 0, timer_now_ns(), 2000), int32_t(0x80004005));
  EXPECT_EQ(journal.lines().size(), 1u);
}

}  // namespace
