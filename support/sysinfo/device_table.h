// The device table: devices by name, each with sensor groups by sensor class, each with
// readings by name, all in the order of first appearance. It only grows.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "system_info_provider.h"

namespace sysinfo {
struct SensorReading {
  std::string name;
  float value = 0;
  float extra1 = 0;
  float extra2 = 0;
  int32_t extra_int = 0;
};

struct SensorGroup {
  int32_t sensor_class = 0;
  std::vector<SensorReading> readings;
};

struct DeviceRecord {
  int32_t device_class = 0;
  std::string name;
  std::vector<SensorGroup> groups;
};

using DeviceTable = std::vector<DeviceRecord>;

// The sensor classes a refresh asks, in the order asked.
constexpr int32_t kRefreshClasses[] = {0x1000, 0x2000, 0x3000, 0x6000, 0x5000, 0x4000, 0xA000,
                                       0xC000, 0x9000, 0xB000, 0xD000, 0xF000, 0xE000};

// Merges what the provider reports now into `devices`: devices with sensors, found by
// name, their sensor groups and the readings that pass their class's filter. The caller
// holds the lock that guards both.
void UpdateDeviceTable(SystemInfoProvider& provider, DeviceTable& devices);
}  // namespace sysinfo
