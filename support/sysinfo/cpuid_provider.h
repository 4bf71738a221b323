// The system-information provider over the CPUID SDK library "DllSDK\cpuidsdk64.dll".
#pragma once
#include <memory>
#include <string>

#include "cpuid_sdk_functions.h"
#include "dynamic_library.h"
#include "system_info_provider.h"

namespace sysinfo {
// Init's codes besides the SDK's own error codes.
constexpr int32_t kStartedFromFolder = 1;   // loaded from DllSDK below the current directory
constexpr int32_t kStartedBySearch = 64;    // loaded (or not) by the system's search order
constexpr int32_t kNoInitEntry = 16;        // the library offers no initialise entry
constexpr const char* kSdkLibraryPath = "DllSDK\\cpuidsdk64.dll";
constexpr size_t kFolderMax = 255;

// The SDK instance and its entry points, each null until bound.
struct SdkEntryTable {
  cpuid_sdk::Instance instance = nullptr;
  cpuid_sdk::CreateInstanceFn create_instance = nullptr;
  cpuid_sdk::DestroyInstanceFn destroy_instance = nullptr;
  cpuid_sdk::InitFn init = nullptr;
  cpuid_sdk::CloseFn close = nullptr;
  cpuid_sdk::RefreshInformationFn refresh = nullptr;
  cpuid_sdk::GetNumberOfDevicesFn device_count = nullptr;
  cpuid_sdk::GetDeviceClassFn device_class = nullptr;
  cpuid_sdk::GetDeviceNameFn device_name = nullptr;
  cpuid_sdk::GetDeviceNameFn device_name2 = nullptr;
  cpuid_sdk::GetNumberOfSensorsFn sensor_count = nullptr;
  cpuid_sdk::GetSensorReportFn sensor_info = nullptr;
  cpuid_sdk::PerSensorOperationFn visit_sensor = nullptr;
  cpuid_sdk::GetProcessorCoreGroupCountFn core_group_count = nullptr;
  cpuid_sdk::GetProcessorCoreCountFn core_count = nullptr;
  cpuid_sdk::GetMemorySizeFn memory_size = nullptr;
  cpuid_sdk::GetMemoryClockFn memory_clock = nullptr;

  // Binds every entry the library's "QueryInterface" gives; none without that export.
  void Bind(const support::DynamicLibrary& library);
};

class CpuidProvider : public SystemInfoProvider {
 public:
  using SystemInfoProvider::SystemInfoProvider;
  ~CpuidProvider() override { Close(); }

  // 1 (started from the folder), 64 (library by search order, or none), or the SDK's
  // error code (16 when it cannot be initialised at all).
  int32_t Init() override;
  void Close() override;
  int32_t GetDeviceCount() override;
  int32_t GetDeviceClass(int32_t device) override;
  int32_t GetDeviceName(int32_t device, std::string& name) override;
  int32_t GetDeviceName2(int32_t device, std::string& name) override;
  int32_t GetSensorCount(int32_t device, int32_t sensor_class) override;
  int32_t GetSensorInfo(int32_t device, int32_t sensor, int32_t sensor_class,
                        SensorInfo& info) override;
  void Refresh() override;
  void VisitAllSensors() override;
  int32_t GetCoreCountText(std::string& text) override;
  int32_t GetMemorySize() override;
  float GetMemoryClock() override;

  // The description of the last failed initialisation, for diagnostics.
  const std::string& FailureText() const { return failure_text_; }

 private:
  int32_t NameFrom(cpuid_sdk::GetDeviceNameFn entry, int32_t device, std::string& name);

  support::DynamicLibrary sdk_library_;
  std::unique_ptr<SdkEntryTable> sdk_table_;
  std::string failure_text_;
};

// The description Init composes for an SDK error code.
std::string InitFailureText(int32_t error_code, int32_t extended_code);
}  // namespace sysinfo
