#include "sensor_values.h"

namespace sysinfo {
int32_t ValueToInt32(double value) {
  // Exactly the values whose whole part fits; the comparisons are false for NaN.
  if (!(value > -2147483649.0 && value < 2147483648.0)) return kNoInteger;
  return static_cast<int32_t>(value);  // drops the fraction toward zero
}

int32_t RoundedValue(float value) {
  if (value < 0.0f) return ValueToInt32(value);
  const float half_up = value + 0.5f;
  return ValueToInt32(half_up);
}

bool PassesFilter(int32_t sensor_class, float value) {
  switch (sensor_class) {
    case 0x1000:
    case 0x2000:
      return value > -4294967296.0;
    case 0x3000:
    case 0x4000:
    case 0x5000:
    case 0x6000:
    case 0xA000:
    case 0xF000:
      return RoundedValue(value) >= 0;
    case 0xE000: {
      const int32_t rounded = RoundedValue(value);
      return rounded >= 0 && rounded <= 100;
    }
    default:
      return true;
  }
}
}  // namespace sysinfo
