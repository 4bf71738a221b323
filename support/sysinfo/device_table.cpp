/*
 * Merges the provider's current answers into the table without ever removing anything: devices are
 * matched by name, groups by sensor class and readings by name, and each is appended at the end
 * when not yet present. UpdateDeviceTable walks the devices, RefreshDevice walks kRefreshClasses,
 * and RefreshGroup copies each sensor that the provider answers and the class filter keeps.
 */
#include "device_table.h"

#include <algorithm>

#include "sensor_values.h"

namespace sysinfo {
namespace {
// Returns a reference into the vector; appending can reallocate, so a reference from an earlier
// call must not be held across a later call on the same list.
template <typename List, typename Matches>
typename List::value_type& FindOrAppend(List& list, Matches matches) {
  const auto found = std::find_if(list.begin(), list.end(), matches);
  if (found != list.end()) return *found;
  list.emplace_back();
  return list.back();
}

void RefreshGroup(SystemInfoProvider& provider, int32_t device, int32_t sensor_count,
                  SensorGroup& group) {
  for (int32_t sensor = 0; sensor < sensor_count; ++sensor) {
    SensorInfo info;
    // A failed query or a filtered value leaves an earlier reading of that name as it was, so its
    // last kept value stays.
    if (provider.GetSensorInfo(device, sensor, group.sensor_class, info) == 0 ||
        !PassesFilter(group.sensor_class, info.value))
      continue;
    SensorReading& reading = FindOrAppend(
        group.readings, [&](const SensorReading& r) { return r.name == info.name; });
    reading.name = info.name;
    reading.value = info.value;
    reading.extra1 = info.extra1;
    reading.extra2 = info.extra2;
    reading.extra_int = info.raw;
  }
}

void RefreshDevice(SystemInfoProvider& provider, int32_t device, DeviceTable& devices) {
  std::string name;
  // A nameless device is keyed by its index, for example "Device 3".
  if (provider.GetDeviceName(device, name) != 1) name = "Device " + std::to_string(device);
  DeviceRecord& record =
      FindOrAppend(devices, [&](const DeviceRecord& d) { return d.name == name; });
  record.name = name;
  record.device_class = provider.GetDeviceClass(device);
  for (const int32_t sensor_class : kRefreshClasses) {
    const int32_t sensor_count = provider.GetSensorCount(device, sensor_class);
    // A zero or negative count, such as the base provider's -1, adds no group.
    if (sensor_count <= 0) continue;
    SensorGroup& group = FindOrAppend(
        record.groups, [&](const SensorGroup& g) { return g.sensor_class == sensor_class; });
    group.sensor_class = sensor_class;
    RefreshGroup(provider, device, sensor_count, group);
  }
}
}  // namespace

void UpdateDeviceTable(SystemInfoProvider& provider, DeviceTable& devices) {
  // The count is asked again after every device: it may change during the refresh.
  for (int32_t device = 0; device < provider.GetDeviceCount(); ++device) {
    // A device whose count over all classes is 0 or less gets no record.
    if (provider.GetSensorCount(device, kAllSensorClasses) <= 0) continue;
    RefreshDevice(provider, device, devices);
  }
}
}  // namespace sysinfo
