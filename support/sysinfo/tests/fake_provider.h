// A provider that answers from a table of devices, counts its calls and notices calls
// that overlap.
#pragma once
#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "system_info_provider.h"

// A sensor with fails set makes GetSensorInfo return 0 and leaves info untouched.
struct FakeSensor {
  std::string name;
  float value = 0;
  bool fails = false;
};

struct FakeDevice {
  int32_t device_class = 0;
  // With no name, GetDeviceName returns 0, just as it does for an unknown index.
  std::optional<std::string> name;
  std::map<int32_t, std::vector<FakeSensor>> sensors;  // by sensor class
};

// Counts that outlive the provider, for owners that delete it.
struct ProviderLife {
  std::atomic<int> refreshes{0};
  std::atomic<int> closes{0};
  std::atomic<int> deleted{0};
};

class FakeProvider : public sysinfo::SystemInfoProvider {
 public:
  // Init returns init_code as given, so a test can make a start fail by passing any code other
  // than the one its owner expects.
  explicit FakeProvider(std::vector<FakeDevice> devices = {}, int32_t init_code = 1)
      : SystemInfoProvider("fake"), devices_(std::move(devices)), init_code_(init_code) {}
  // The counts live in the shared ProviderLife, so a test can still read them after the owner
  // deletes the provider.
  ~FakeProvider() override { ++life->deleted; }

  // After `questions` device-count questions, the count drops to `count`.
  void DropDeviceCount(int questions, int32_t count) { drop_ = {questions, count}; }
  void SetRefreshTime(std::chrono::milliseconds time) { refresh_time_ = time; }
  void SetDevices(std::vector<FakeDevice> devices) { devices_ = std::move(devices); }

  int32_t Init() override {
    Enter guard(*this);
    return init_code_;
  }
  void Close() override {
    Enter guard(*this);
    ++life->closes;
  }
  void Refresh() override {
    Enter guard(*this);
    ++life->refreshes;
    std::this_thread::sleep_for(refresh_time_);
  }
  int32_t GetDeviceCount() override {
    Enter guard(*this);
    ++count_questions_;
    // Questions are counted before this check. With DropDeviceCount(2, 1) and three devices, the
    // first two questions get 3 and every later one gets 1.
    if (drop_ && count_questions_ > drop_->first) return drop_->second;
    return static_cast<int32_t>(devices_.size());
  }
  int32_t GetDeviceClass(int32_t device) override {
    Enter guard(*this);
    return Device(device) ? Device(device)->device_class : -1;
  }
  int32_t GetDeviceName(int32_t device, std::string& name) override {
    Enter guard(*this);
    if (!Device(device) || !Device(device)->name) return 0;
    name = *Device(device)->name;
    return 1;
  }
  int32_t GetSensorCount(int32_t device, int32_t sensor_class) override {
    Enter guard(*this);
    const FakeDevice* found = Device(device);
    if (!found) return -1;
    // kAllSensorClasses sums the sensors of every class. A single class with no entry counts 0,
    // while an unknown device counts -1.
    if (sensor_class != sysinfo::kAllSensorClasses) {
      const auto sensors = found->sensors.find(sensor_class);
      return sensors == found->sensors.end() ? 0 : static_cast<int32_t>(sensors->second.size());
    }
    int32_t count = 0;
    for (const auto& sensors : found->sensors) count += static_cast<int32_t>(sensors.second.size());
    return count;
  }
  int32_t GetSensorInfo(int32_t device, int32_t sensor, int32_t sensor_class,
                        sysinfo::SensorInfo& info) override {
    Enter guard(*this);
    const FakeDevice* found = Device(device);
    if (!found || !found->sensors.count(sensor_class)) return 0;
    const std::vector<FakeSensor>& sensors = found->sensors.at(sensor_class);
    if (sensor < 0 || sensor >= static_cast<int32_t>(sensors.size())) return 0;
    const FakeSensor& fake = sensors[static_cast<size_t>(sensor)];
    if (fake.fails) return 0;
    info.name = fake.name;
    info.value = fake.value;
    // The extra fields and raw are computed from the inputs, one below and one above the value,
    // and class plus index, so a caller's copy of them can be checked.
    info.extra1 = fake.value - 1;
    info.extra2 = fake.value + 1;
    info.raw = sensor_class + sensor;
    return 1;
  }
  int32_t GetCoreCountText(std::string& text) override {
    Enter guard(*this);
    text = "4";
    return 1;
  }
  int32_t GetMemorySize() override {
    Enter guard(*this);
    return 8192;
  }

  const std::shared_ptr<ProviderLife> life = std::make_shared<ProviderLife>();
  // Set once two guarded calls are inside at the same time. It is never cleared.
  std::atomic<bool> overlapped{false};

 private:
  struct Enter {
    explicit Enter(FakeProvider& provider) : provider_(provider) {
      // fetch_add returns the count from before this call, so a nonzero result means another call
      // has not yet left.
      if (provider_.in_call_.fetch_add(1) > 0) provider_.overlapped = true;
    }
    ~Enter() { provider_.in_call_.fetch_sub(1); }
    FakeProvider& provider_;
  };

  // Every getter looks devices up through here and treats nullptr, from a negative or past-the-end
  // index, as an unknown device.
  const FakeDevice* Device(int32_t device) const {
    if (device < 0 || device >= static_cast<int32_t>(devices_.size())) return nullptr;
    return &devices_[static_cast<size_t>(device)];
  }

  std::vector<FakeDevice> devices_;
  int32_t init_code_;
  // Empty until DropDeviceCount is called. It holds the number of questions answered normally,
  // then the count returned after them.
  std::optional<std::pair<int, int32_t>> drop_;
  int count_questions_ = 0;
  std::chrono::milliseconds refresh_time_{0};
  std::atomic<int> in_call_{0};
};
