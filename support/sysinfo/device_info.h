// What "GetDeviceInfo" shows, copied out of the device table (with the provider's memory
// answers) while the table lock is held, so that the script objects can be built after the
// lock is released: building them runs script (setters, getters) that may call back into
// the module.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "monitor_state.h"

namespace sysinfo {
struct NamedValue {
  std::string name;
  int32_t value = 0;
};

// A processor group shown as "Temperaturearray" (temperatures) or "Usagearray" (loads).
struct ReadingList {
  bool temperatures = false;
  std::vector<NamedValue> readings;
};

struct GraphicsInfo {
  std::string name;
  bool has_temperature = false;
  int32_t temperature = 0;
};

struct DeviceInfo {
  std::string cpu_name;
  int32_t cpu_temperature = 0;
  std::vector<ReadingList> cpu_lists;  // in the processor's group order
  int32_t cpu_frequency = 0;
  std::string core_count;
  std::string board_name;
  int32_t board_temperature = 0;
  std::vector<GraphicsInfo> graphics;
  int32_t memory_size = 0;
  int32_t memory_frequency = 0;
};

// Called with the table lock held; asks the provider (when there is one) for the memory
// size and clock.
DeviceInfo CollectDeviceInfo(const TableView& table);
}  // namespace sysinfo
