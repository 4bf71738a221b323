// What the system-information module asks about the machine. The base class answers
// every question with a neutral default; CpuidProvider answers through the CPUID SDK.
#pragma once
#include <cstdint>
#include <string>

namespace sysinfo {
// Texts the provider fills, each with room for its characters and a terminator.
constexpr size_t kDeviceNameMax = 511;
constexpr size_t kSensorNameMax = 127;
constexpr size_t kCoreCountTextMax = 511;
constexpr size_t kProviderNameMax = 255;
constexpr int32_t kAllSensorClasses = -1;

struct SensorInfo {
  int32_t id = 0;  // dropped by the caller
  std::string name;
  int32_t raw = 0;
  float value = 0;
  float extra1 = 0;
  float extra2 = 0;
};

class SystemInfoProvider {
 public:
  // `name` is cut to kProviderNameMax characters.
  explicit SystemInfoProvider(const std::string& name);
  virtual ~SystemInfoProvider() = default;
  SystemInfoProvider(const SystemInfoProvider&) = delete;
  SystemInfoProvider& operator=(const SystemInfoProvider&) = delete;

  const std::string& Name() const { return name_; }

  virtual int32_t Init() { return 0; }
  virtual void Close() {}
  virtual int32_t GetDeviceCount() { return 0; }
  virtual int32_t GetDeviceClass(int32_t) { return -1; }
  // 1 with `name` filled (at most kDeviceNameMax characters), 0 otherwise.
  virtual int32_t GetDeviceName(int32_t, std::string&) { return 0; }
  virtual int32_t GetDeviceName2(int32_t, std::string&) { return 0; }
  // sensor_class -1 counts all classes.
  virtual int32_t GetSensorCount(int32_t, int32_t) { return -1; }
  // 1 with `info` filled (the name at most kSensorNameMax characters), 0 otherwise.
  virtual int32_t GetSensorInfo(int32_t, int32_t, int32_t, SensorInfo&) { return 0; }
  virtual void Refresh() {}
  virtual void VisitAllSensors() {}
  // 1 when the provider could say (the text may stay as it was), 0 otherwise.
  virtual int32_t GetCoreCountText(std::string&) { return 0; }
  virtual int32_t GetMemorySize() { return 0; }
  virtual float GetMemoryClock() { return 0.0f; }

 private:
  std::string name_;
};
}  // namespace sysinfo
