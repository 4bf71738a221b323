/*
 * Checks the numeric helpers in sensor_values.h: ValueToInt32's truncation and its out-of-range
 * results, PassesFilter's rule for each sensor class, and RoundedValue's float rounding. Each test
 * walks a table of cases and prints the failing input.
 */
#include "sensor_values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// The fraction is dropped toward zero, so -2.9 gives -2 and -0.5 gives 0. Anything outside the
// int32 range, from 2147483648.0 upward or below -2147483648.0, and NaN or an infinity, all give
// INT32_MIN.
TEST(ValueToInt32, DropsTheFractionAndMapsTheRestToTheSmallestInteger) {
  const struct {
    double value;
    int32_t expected;
  } cases[] = {
      {47.9, 47},           {-2.9, -2},           {-0.5, 0},
      {0.0, 0},             {2147483647.0, INT32_MAX}, {2147483647.9, INT32_MAX},
      {2147483648.0, INT32_MIN}, {-2147483648.0, INT32_MIN}, {-2147483648.9, INT32_MIN},
      {-2147483649.0, INT32_MIN}, {3e9, INT32_MIN},  {kNaN, INT32_MIN},
      {kInf, INT32_MIN},    {-kInf, INT32_MIN},
  };
  for (const auto& c : cases) EXPECT_EQ(sysinfo::ValueToInt32(c.value), c.expected) << c.value;
}

// The cases sit on each group's edges. For load class 0xE000, 100.4f rounds to 100 and passes,
// while 100.5f rounds to 101 and fails.
TEST(PassesFilter, EachClassGroupAndItsEdges) {
  const struct {
    int32_t sensor_class;
    float value;
    bool passes;
  } cases[] = {
      // Voltages and temperatures: anything above -2^32; NaN fails.
      {0x1000, -4294967000.0f, true}, {0x2000, -4294967296.0f, false}, {0x2000, -kInf, false},
      {0x2000, kInf, true},           {0x2000, kNaN, false},           {0x2000, -300.0f, true},
      // Rounded value at least 0.
      {0x3000, -0.4f, true},  {0x6000, -0.5f, true},  {0x5000, -1.0f, false},
      {0x4000, 0.0f, true},   {0xA000, 3e9f, false},  {0xF000, kNaN, false},
      {0xF000, kInf, false},  {0xF000, 4900.7f, true},
      // Loads: rounded value 0 to 100.
      {0xE000, 100.4f, true}, {0xE000, 100.5f, false}, {0xE000, -0.4f, true},
      {0xE000, -1.0f, false}, {0xE000, kNaN, false},   {0xE000, 99.49f, true},
      // Always.
      {0xC000, kNaN, true},   {0x9000, -kInf, true},   {0xB000, -1e30f, true},
      {0xD000, 1e30f, true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(sysinfo::PassesFilter(c.sensor_class, c.value), c.passes)
        << std::hex << c.sensor_class << " " << c.value;
}

TEST(RoundedValue, AddsTheHalfInFloatArithmetic) {
  // 0.49999997f + 0.5f rounds to 1.0f in float arithmetic.
  EXPECT_EQ(sysinfo::RoundedValue(0.49999997f), 1);
  // Floats near 2^31 are 128 apart, so 2147483520.0f + 0.5f stays 2147483520.0f and converts
  // exactly.
  EXPECT_EQ(sysinfo::RoundedValue(2147483520.0f), 2147483520);
  // 2^31 is one past INT32_MAX, so it falls outside the range and maps to INT32_MIN.
  EXPECT_EQ(sysinfo::RoundedValue(2147483648.0f), INT32_MIN);
  // -2.5f + 0.5f is -2.0f, so the half is added rather than rounded away from zero.
  EXPECT_EQ(sysinfo::RoundedValue(-2.5f), -2);
}
}  // namespace
