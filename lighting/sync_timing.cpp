/*
 * Computes where an animated lighting effect should be after a given time and sends that position
 * to a device, so that devices sharing a start time stay in step. sync_device turns the clock time
 * elapsed since the shared start into milliseconds and calls sync_position. sync_position picks
 * the effect's row from one of two constant tables, chosen by whether the device has exactly 8
 * LEDs. It converts time and shift into position units, refuses guarded effects whose phase lies
 * near a cycle edge, and uses wrap_to_u64 to turn the result into the unsigned position the device
 * receives.
 */
#include "sync_timing.h"

#include <cmath>

#include "fatal_check.h"
#include "mono_clock.h"

namespace {
// Per effect 2..13: steps in one cycle, then the step duration in ms for speed -2..2.
const float sync_timing_table[12][6] = {
    {188, 10, 20, 30, 40, 50},          {50, 30, 35, 40, 45, 50},
    {255, 9, 20, 31, 42, 53},           {255, 10, 12.5f, 15, 17.5f, 20},
    {188, 10, 20, 30, 40, 50},          {15, 60, 80, 100, 120, 140},
    {15, 60, 80, 100, 120, 140},        {20, 32.5f, 40, 47.5f, 55, 62.5f},
    {20, 32.5f, 40, 47.5f, 55, 62.5f},  {50, 25, 32.5f, 40, 47.5f, 55},
    {70, 22.5f, 30, 37.5f, 45, 52.5f},  {25, 17.5f, 25, 32.5f, 40, 47.5f},
};

// Devices with exactly 8 LEDs; effects 7 to 10 take their step count from the direction.
const float sync_timing_table_8led[12][6] = {
    {188, 10, 20, 30, 40, 50},             {50, 30, 35, 40, 45, 50},
    {255, 9, 20, 31, 42, 53},              {255, 10, 12.5f, 15, 17.5f, 20},
    {188, 10, 20, 30, 40, 50},             {18, 60, 80, 100, 120, 140},
    {18, 60, 80, 100, 120, 140},           {32, 33, 40, 47, 54, 61},
    {32, 33, 40, 47, 54, 61},              {50, 26, 33, 40, 47, 54},
    {112, 14.375f, 18.75f, 23.125f, 27.7f, 31.875f}, {25, 17.5f, 25, 32.5f, 40, 47.5f},
};

// With 8 LEDs, effects 7 and 8 take 42 steps for direction 2 and 18 otherwise, and effects 9 and
// 10 take 62 or 32; every other case reads column 0 of the table row.
double steps_of(int32_t led_count, uint32_t effect, uint32_t direction) {
  if (led_count != 8) return sync_timing_table[effect - 2][0];
  if (effect >= 7 && effect <= 8) return direction == 2 ? 42 : 18;
  if (effect >= 9 && effect <= 10) return direction == 2 ? 62 : 32;
  return sync_timing_table_8led[effect - 2][0];
}

// Only effects 6, 8, 10, 11, 12 and 13 are refused near a cycle edge.
bool has_edge_guard(uint32_t effect) {
  return effect == 6 || effect == 8 || effect == 10 || effect == 11 || effect == 12 ||
         effect == 13;
}

// Truncates toward zero and wraps modulo 2^64, as an unsigned conversion of the integer.
uint64_t wrap_to_u64(double x) {
  // Inside [-2^63, 2^63) the value fits int64, and converting that to uint64 gives the two's
  // complement bits, so -1.5 truncates to -1 and becomes 0xFFFFFFFFFFFFFFFF.
  const double two_63 = 9223372036854775808.0;
  const double two_64 = 18446744073709551616.0;
  x = std::trunc(x);
  // NaN and infinities have no integer value and map to 0.
  if (!std::isfinite(x)) return 0;
  if (x >= -two_63 && x < two_63) return uint64_t(int64_t(x));
  const double rest = std::fmod(std::fabs(x), two_64);  // exact
  // A remainder of 2^63 or more is converted after subtracting 2^63, and the top bit is added back
  // as an integer.
  const uint64_t magnitude = rest >= two_63 ? uint64_t(rest - two_63) + (uint64_t(1) << 63)
                                            : uint64_t(rest);
  // A negative input is negated modulo 2^64.
  return x < 0 ? 0 - magnitude : magnitude;
}
}  // namespace

sync_position_result sync_position(int32_t led_count, uint32_t effect, int32_t speed,
                                   uint32_t direction, int32_t shift, double ms) {
  // sync_device filters the effect range before calling, but it passes speed through unchecked, so
  // an out-of-range speed is caught only by the second check here.
  FATAL_CHECK(2 <= effect && effect <= 13, "wrapper", 1032);
  FATAL_CHECK(-2 <= speed && speed <= 2, "wrapper", 1033);
  const auto& row = led_count == 8 ? sync_timing_table_8led[effect - 2]
                                   : sync_timing_table[effect - 2];
  const double steps = steps_of(led_count, effect, direction);
  // Speed -2..2 selects columns 1..5.
  const double t = row[3 + speed];
  // At t = 30 the position advances one unit per ms; at t = 10 it advances three.
  const double units_per_ms = 30 / t;

  if (has_edge_guard(effect)) {
    const double cycle = steps * t;
    // The shift is turned into ms so that it moves the phase within the cycle.
    double phase = std::fmod(shift / units_per_ms + ms, cycle);
    // fmod keeps the sign of its argument, so a negative shift gives a negative phase, which is
    // moved into [0, cycle).
    if (phase < 0) phase += cycle;
    // Effect 8 with speed 2 gets a guard of 101 ms; every other case gets 71.
    const double guard = (effect == 8 && speed > 0) ? 71 + 15 * speed : 71;
    if (phase < guard || cycle - phase < guard) return {true, 0};
  }
  // The position adds twelve whole cycles to the elapsed time. For example, effect 6 on a
  // non-8-LED device at speed 0 has 188 steps and t = 30: cycle 5640 ms, phase 1000 at ms 1000
  // with no shift, no refusal, and position (67680 + 1000) * 1 = 68680.
  return {false, wrap_to_u64((steps * t * 12 + ms) * units_per_ms + shift)};
}

int32_t sync_device(lighting_device* device, const device_caps* caps, uint32_t effect_id,
                    int32_t speed, uint32_t direction, uint64_t start, int32_t shift) {
  // The effect range is checked before the null checks, so an out-of-range effect returns 0 even
  // without a device.
  if (effect_id < 2 || effect_id > 13) return 0;
  if (!device || !caps) return -1;
  const uint64_t now = timer_now_ns();
  // If the clock has not passed start, 1 ns is used, so ms is never zero or negative; 2.5e9 ns
  // gives 2500 ms.
  const uint64_t elapsed = now > start ? now - start : 1;
  const double ms = double(elapsed) / 1000000;
  const sync_position_result p =
      sync_position(int32_t(caps->led_count), effect_id, speed, direction, shift, ms);
  if (p.refused) return kSyncRefused;
  return device->dev_synchronize(effect_id, p.position);
}
