// Lookups in the device table, first always meaning first in table order.
#pragma once
#include <cstdint>

#include "device_table.h"

namespace sysinfo {
constexpr int32_t kTemperatures = 0x2000;
constexpr int32_t kLoads = 0xE000;
constexpr int32_t kClocks = 0xF000;

// The first device of the class; null when there is none.
const DeviceRecord* FirstDevice(const DeviceTable& devices, int32_t device_class);
// The device's group of the sensor class; null when there is none.
const SensorGroup* FindGroup(const DeviceRecord& device, int32_t sensor_class);
// The group's first value; 0 for an empty group.
float FirstValue(const SensorGroup& group);
// The first value of the first group of `sensor_class` among the devices of
// `device_class`; 0 when there is no such group (or it is empty: the first group found
// ends the search).
float FirstReading(const DeviceTable& devices, int32_t device_class, int32_t sensor_class);
}  // namespace sysinfo
