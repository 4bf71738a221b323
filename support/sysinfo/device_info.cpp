/*
 * Copies what script shows from the device table into a DeviceInfo: the first processor's name
 * with its temperature and load groups, the first processor temperature and clock readings, the
 * first mainboard, every display adapter and the provider's memory answers. Every number passes
 * through ValueToInt32, so absent data gives 0 and NaN or out-of-range values give kNoInteger.
 */
#include "device_info.h"

#include "cpuid_sdk_functions.h"
#include "device_queries.h"
#include "sensor_values.h"

namespace sysinfo {
namespace {
constexpr int32_t kProcessor = cpuid_sdk::kDeviceProcessor;
constexpr int32_t kDisplayAdapter = cpuid_sdk::kDeviceDisplayAdapter;
constexpr int32_t kMainboard = cpuid_sdk::kDeviceMainboard;

// The flag alone later picks the script key, "Temperaturearray" or "Usagearray", for the whole
// list.
ReadingList ListOf(const SensorGroup& group) {
  ReadingList list;
  list.temperatures = group.sensor_class == kTemperatures;
  for (const SensorReading& reading : group.readings)
    list.readings.push_back({reading.name, ValueToInt32(reading.value)});
  return list;
}
}  // namespace

DeviceInfo CollectDeviceInfo(const TableView& table) {
  DeviceInfo info;
  if (const DeviceRecord* processor = FirstDevice(table.devices, kProcessor)) {
    info.cpu_name = processor->name;
    for (const SensorGroup& group : processor->groups)
      if (group.sensor_class == kTemperatures || group.sensor_class == kLoads)
        info.cpu_lists.push_back(ListOf(group));
  }
  // Searches every processor in table order, not only the one named above; with no temperature
  // group the value is 0.
  info.cpu_temperature = ValueToInt32(FirstReading(table.devices, kProcessor, kTemperatures));
  info.cpu_frequency = ValueToInt32(FirstReading(table.devices, kProcessor, kClocks));
  info.core_count = table.core_count_text;

  if (const DeviceRecord* board = FirstDevice(table.devices, kMainboard)) info.board_name = board->name;
  info.board_temperature = ValueToInt32(FirstReading(table.devices, kMainboard, kTemperatures));

  // Every adapter is listed in table order; an empty temperature group still sets has_temperature,
  // with temperature 0.
  for (const DeviceRecord& device : table.devices) {
    if (device.device_class != kDisplayAdapter) continue;
    GraphicsInfo adapter{device.name};
    if (const SensorGroup* temperatures = FindGroup(device, kTemperatures)) {
      adapter.has_temperature = true;
      adapter.temperature = ValueToInt32(FirstValue(*temperatures));
    }
    info.graphics.push_back(adapter);
  }

  // The provider is null before the first start, and the memory fields then stay 0.
  if (table.provider) {
    info.memory_size = table.provider->GetMemorySize();
    info.memory_frequency = ValueToInt32(table.provider->GetMemoryClock());
  }
  return info;
}
}  // namespace sysinfo
