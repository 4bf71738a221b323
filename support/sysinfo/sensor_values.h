// Sensor values: the integer form script sees, and the filter each sensor class applies
// before a reported value enters the device table.
#pragma once
#include <climits>
#include <cstdint>

namespace sysinfo {
constexpr int32_t kNoInteger = INT32_MIN;

// The value with its fraction dropped (toward zero); NaN and values outside the signed
// 32-bit range give kNoInteger.
int32_t ValueToInt32(double value);
// The value rounded half up for values from 0 on (the half added in float arithmetic),
// truncated below 0; NaN and results outside the signed 32-bit range give kNoInteger.
int32_t RoundedValue(float value);
// Whether a value reported for `sensor_class` is kept.
bool PassesFilter(int32_t sensor_class, float value);
}  // namespace sysinfo
