/*
 * Linear scans over the device table that return the first match in table order, with 0.0f or null
 * when nothing matches.
 */
#include "device_queries.h"

namespace sysinfo {
const DeviceRecord* FirstDevice(const DeviceTable& devices, int32_t device_class) {
  for (const DeviceRecord& device : devices)
    if (device.device_class == device_class) return &device;
  return nullptr;
}

const SensorGroup* FindGroup(const DeviceRecord& device, int32_t sensor_class) {
  for (const SensorGroup& group : device.groups)
    if (group.sensor_class == sensor_class) return &group;
  return nullptr;
}

float FirstValue(const SensorGroup& group) {
  return group.readings.empty() ? 0.0f : group.readings.front().value;
}

float FirstReading(const DeviceTable& devices, int32_t device_class, int32_t sensor_class) {
  for (const DeviceRecord& device : devices) {
    if (device.device_class != device_class) continue;
    // A device of the class without such a group is skipped; for example, a first processor
    // lacking clocks lets a second one answer.
    if (const SensorGroup* group = FindGroup(device, sensor_class)) return FirstValue(*group);
  }
  return 0.0f;
}
}  // namespace sysinfo
