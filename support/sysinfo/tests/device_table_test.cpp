#include "device_table.h"

#include <gtest/gtest.h>

#include <cmath>

#include "device_queries.h"
#include "fake_provider.h"

namespace {
using sysinfo::DeviceTable;

FakeDevice Gpu(const char* name, float temperature) {
  return {32, std::string(name), {{0x2000, {{"GPU", temperature}}}}};
}

// Device names, and per device its group classes with their reading names and values.
std::string Describe(const DeviceTable& devices) {
  std::string text;
  for (const sysinfo::DeviceRecord& device : devices) {
    text += device.name + "(" + std::to_string(device.device_class) + "):";
    for (const sysinfo::SensorGroup& group : device.groups) {
      char cls[16];
      std::snprintf(cls, sizeof(cls), " %X[", static_cast<unsigned>(group.sensor_class));
      text += cls;
      for (const sysinfo::SensorReading& reading : group.readings)
        text += reading.name + "=" + std::to_string(static_cast<int>(reading.value)) + ";";
      text += "]";
    }
    text += "\n";
  }
  return text;
}

TEST(UpdateDeviceTable, GroupsFollowTheRefreshOrderOfClassesNotTheProvidersOrder) {
  FakeDevice cpu{4, std::string("CPU"), {}};
  for (const int32_t cls : {0xE000, 0xF000, 0xD000, 0xB000, 0x9000, 0xC000, 0xA000, 0x4000,
                            0x5000, 0x6000, 0x3000, 0x2000, 0x1000, 0x7000, 0x8000})
    cpu.sensors[cls] = {{"s", 1.0f}};
  FakeProvider provider({cpu});
  DeviceTable devices;
  sysinfo::UpdateDeviceTable(provider, devices);
  ASSERT_EQ(devices.size(), 1u);
  std::vector<int32_t> order;
  for (const auto& group : devices[0].groups) order.push_back(group.sensor_class);
  // 0x7000 and 0x8000 are never asked.
  EXPECT_EQ(order, (std::vector<int32_t>{0x1000, 0x2000, 0x3000, 0x6000, 0x5000, 0x4000, 0xA000,
                                         0xC000, 0x9000, 0xB000, 0xD000, 0xF000, 0xE000}));
}

TEST(UpdateDeviceTable, MergesByNameAndNeverRemoves) {
  FakeProvider provider({Gpu("Gfx", 50), Gpu("Gfx", 60),
                         {1024, std::string("Board"), {{0x2000, {{"A", 30}, {"A", 31}, {"B", 32}}}}}});
  DeviceTable devices;
  sysinfo::UpdateDeviceTable(provider, devices);
  // Two adapters of one name share a record; the later one's readings win.
  EXPECT_EQ(Describe(devices), "Gfx(32): 2000[GPU=60;]\nBoard(1024): 2000[A=31;B=32;]\n");

  // A sensor that fails, a NaN temperature, a vanished device: the table keeps what it has.
  provider.SetDevices({{32, std::string("Gfx"), {{0x2000, {{"GPU", 0, true}}}}},
                       {1024, std::string("Board"), {{0x2000, {{"A", std::nanf("")}, {"C", 33}}}}}});
  sysinfo::UpdateDeviceTable(provider, devices);
  EXPECT_EQ(Describe(devices), "Gfx(32): 2000[GPU=60;]\nBoard(1024): 2000[A=31;B=32;C=33;]\n");

  // The class is the one the provider last reported.
  provider.SetDevices({{64, std::string("Gfx"), {{0x2000, {{"GPU", 70}}}}}});
  sysinfo::UpdateDeviceTable(provider, devices);
  EXPECT_EQ(Describe(devices), "Gfx(64): 2000[GPU=70;]\nBoard(1024): 2000[A=31;B=32;C=33;]\n");
}

TEST(UpdateDeviceTable, KeepsEmptyGroupsAndSkipsDevicesWithoutSensors) {
  FakeProvider provider({{4, std::string("CPU"), {{0xE000, {{"Load", 100.5f}}}, {0x3000, {}}}},
                         {32, std::string("No sensors"), {}}});
  DeviceTable devices;
  sysinfo::UpdateDeviceTable(provider, devices);
  // A load above 100 fails its filter but its group stays; a class with no sensors adds none.
  EXPECT_EQ(Describe(devices), "CPU(4): E000[]\n");
}

TEST(UpdateDeviceTable, UnnamedDevicesAreNamedByTheirIndex) {
  FakeProvider provider({{32, std::nullopt, {{0x2000, {{"GPU", 40}}}}},
                         {32, std::nullopt, {{0x2000, {{"GPU", 41}}}}}});
  DeviceTable devices;
  sysinfo::UpdateDeviceTable(provider, devices);
  EXPECT_EQ(Describe(devices), "Device 0(32): 2000[GPU=40;]\nDevice 1(32): 2000[GPU=41;]\n");
  // The indexes shift: the readings follow the index, not the adapter.
  provider.SetDevices({{4, std::string("CPU"), {{0x2000, {{"P", 50}}}}},
                       {32, std::nullopt, {{0x2000, {{"GPU", 42}}}}}});
  sysinfo::UpdateDeviceTable(provider, devices);
  EXPECT_EQ(Describe(devices),
            "Device 0(32): 2000[GPU=40;]\nDevice 1(32): 2000[GPU=42;]\nCPU(4): 2000[P=50;]\n");
}

TEST(UpdateDeviceTable, ADeviceCountThatDropsMidRefreshEndsTheLoop) {
  FakeProvider provider({Gpu("A", 1), Gpu("B", 2), Gpu("C", 3)});
  // Asked once before device 0 and again after it: the second answer is 1.
  provider.DropDeviceCount(2, 1);
  DeviceTable devices;
  sysinfo::UpdateDeviceTable(provider, devices);
  EXPECT_EQ(Describe(devices), "A(32): 2000[GPU=1;]\nB(32): 2000[GPU=2;]\n");
  // -1 (no entry) ends it at once.
  FakeProvider failing({Gpu("A", 1)});
  failing.DropDeviceCount(0, -1);
  DeviceTable none;
  sysinfo::UpdateDeviceTable(failing, none);
  EXPECT_TRUE(none.empty());
}

TEST(FirstReading, TheFirstGroupOfTheClassEndsTheSearch) {
  DeviceTable devices;
  devices.push_back({4, "CPU 0", {{0x2000, {}}}});
  devices.push_back({4, "CPU 1", {{0x2000, {{"T", 55, 0, 0, 0}}}}});
  devices.push_back({32, "GPU", {{0xF000, {{"C", 1500, 0, 0, 0}}}}});
  EXPECT_EQ(sysinfo::FirstReading(devices, 4, 0x2000), 0.0f);
  EXPECT_EQ(sysinfo::FirstReading(devices, 32, 0xF000), 1500.0f);
  EXPECT_EQ(sysinfo::FirstReading(devices, 1024, 0x2000), 0.0f);
  EXPECT_EQ(sysinfo::FirstDevice(devices, 4)->name, "CPU 0");
  EXPECT_EQ(sysinfo::FirstDevice(devices, 1024), nullptr);
}
}  // namespace
