#include "cpuid_provider.h"

#include <cstdio>
#include <cstring>

#include "file_system.h"
#include "system_string.h"

namespace sysinfo {
namespace {
template <typename Entry>
void BindEntry(cpuid_sdk::QueryInterfaceFn query, uint32_t id, Entry& entry) {
  entry = reinterpret_cast<Entry>(query(id));
}

// The SDK's text up to its terminator, cut to `max` characters; empty when absent.
std::string CopyText(const char* text, size_t max) {
  return text ? std::string(text, strnlen(text, max)) : std::string();
}

std::string Printed(const char* format, unsigned value) {
  char text[64];
  std::snprintf(text, sizeof(text), format, value);
  return text;
}
}  // namespace

void SdkEntryTable::Bind(const support::DynamicLibrary& library) {
  const auto query =
      reinterpret_cast<cpuid_sdk::QueryInterfaceFn>(library.Export(cpuid_sdk::kQueryInterfaceExport));
  if (!query) return;
  using namespace cpuid_sdk;
  BindEntry(query, kCreateInstance, create_instance);
  BindEntry(query, kDestroyInstance, destroy_instance);
  BindEntry(query, kInit, init);
  BindEntry(query, kClose, close);
  BindEntry(query, kRefreshInformation, refresh);
  BindEntry(query, kGetNumberOfDevices, device_count);
  BindEntry(query, kGetDeviceClass, device_class);
  BindEntry(query, kGetDeviceName, device_name);
  BindEntry(query, kGetDeviceName2, device_name2);
  BindEntry(query, kGetNumberOfSensors, sensor_count);
  BindEntry(query, kGetSensorReport, sensor_info);
  BindEntry(query, kPerSensorOperation, visit_sensor);
  BindEntry(query, kGetProcessorCoreGroupCount, core_group_count);
  BindEntry(query, kGetProcessorCoreCount, core_count);
  BindEntry(query, kGetMemorySize, memory_size);
  BindEntry(query, kGetMemoryClock, memory_clock);
}

std::string InitFailureText(int32_t error_code, int32_t extended_code) {
  switch (error_code) {
    case cpuid_sdk::kInitDriverError:
      return Printed("Driver error 0x%X.", static_cast<unsigned>(extended_code));
    case cpuid_sdk::kInitVirtualMachine:
      return "Virtual machine detected.";
    case cpuid_sdk::kInitMutexLocked:
      return "SDK mutex locked.";
    default:
      return Printed("Error code 0x%X", static_cast<unsigned>(error_code));
  }
}

int32_t CpuidProvider::Init() {
  Close();
  // Only a readable current directory that fits the SDK's folder text is tried: an
  // empty folder would turn the path into one below the file-system root.
  std::string folder;
  int32_t code = kStartedFromFolder;
  if (support::CurrentDirectory(folder) && !folder.empty() && folder.size() <= kFolderMax)
    sdk_library_.Load(folder + "\\" + kSdkLibraryPath);
  if (!sdk_library_.Loaded()) {
    folder.clear();
    code = kStartedBySearch;
    if (!sdk_library_.Load(kSdkLibraryPath)) return code;
  }
  sdk_table_ = std::make_unique<SdkEntryTable>();
  sdk_table_->Bind(sdk_library_);
  if (sdk_table_->create_instance) sdk_table_->instance = sdk_table_->create_instance();
  int32_t error_code = 0;
  int32_t extended_code = 0;
  if (sdk_table_->init) {
    sdk_table_->init(sdk_table_->instance, folder.c_str(), kSdkLibraryPath,
                     cpuid_sdk::kInitFlagsAll, &error_code, &extended_code);
  } else {
    error_code = kNoInitEntry;
  }
  if (error_code == 0) return code;
  failure_text_ = InitFailureText(error_code, extended_code);
  return error_code;
}

void CpuidProvider::Close() {
  if (sdk_table_) {
    if (sdk_table_->close) sdk_table_->close(sdk_table_->instance);
    if (sdk_table_->destroy_instance) sdk_table_->destroy_instance(sdk_table_->instance);
    sdk_table_.reset();
  }
  sdk_library_.Free();
}

int32_t CpuidProvider::GetDeviceCount() {
  if (!sdk_table_) return 0;
  if (!sdk_table_->device_count) return -1;
  return sdk_table_->device_count(sdk_table_->instance);
}

int32_t CpuidProvider::GetDeviceClass(int32_t device) {
  if (!sdk_table_ || !sdk_table_->device_class) return -1;
  return sdk_table_->device_class(sdk_table_->instance, device);
}

int32_t CpuidProvider::NameFrom(cpuid_sdk::GetDeviceNameFn entry, int32_t device,
                                std::string& name) {
  if (!sdk_table_ || !entry) return 0;
  support::SystemString text(entry(sdk_table_->instance, device));
  if (!text) return 0;
  name = CopyText(text.get(), kDeviceNameMax);
  return 1;
}

int32_t CpuidProvider::GetDeviceName(int32_t device, std::string& name) {
  return NameFrom(sdk_table_ ? sdk_table_->device_name : nullptr, device, name);
}

int32_t CpuidProvider::GetDeviceName2(int32_t device, std::string& name) {
  return NameFrom(sdk_table_ ? sdk_table_->device_name2 : nullptr, device, name);
}

int32_t CpuidProvider::GetSensorCount(int32_t device, int32_t sensor_class) {
  if (!sdk_table_) return 0;
  if (!sdk_table_->sensor_count) return -1;
  return sdk_table_->sensor_count(sdk_table_->instance, device, sensor_class);
}

int32_t CpuidProvider::GetSensorInfo(int32_t device, int32_t sensor, int32_t sensor_class,
                                     SensorInfo& info) {
  if (!sdk_table_ || !sdk_table_->sensor_info) return 0;
  SensorInfo reported;
  char* text = nullptr;
  const int32_t answered =
      sdk_table_->sensor_info(sdk_table_->instance, device, sensor, sensor_class, &reported.id,
                              &text, &reported.raw, &reported.value, &reported.extra1,
                              &reported.extra2);
  // The name is the caller's to free even when it comes with a failed answer.
  support::SystemString name(text);
  if (answered == 0) return 0;
  reported.name = CopyText(name.get(), kSensorNameMax);
  info = std::move(reported);
  return 1;
}

void CpuidProvider::Refresh() {
  if (!sdk_table_ || !sdk_table_->refresh) return;
  sdk_table_->refresh(sdk_table_->instance);
}

void CpuidProvider::VisitAllSensors() {
  if (!sdk_table_ || !sdk_table_->visit_sensor) return;
  for (int32_t device = 0; device < GetDeviceCount(); ++device)
    for (int32_t sensor_class = 0x1000; sensor_class <= 0xF000; sensor_class += 0x1000)
      for (int32_t sensor = 0; sensor < GetSensorCount(device, sensor_class); ++sensor)
        sdk_table_->visit_sensor(sdk_table_->instance, device, sensor, sensor_class);
}

int32_t CpuidProvider::GetCoreCountText(std::string& text) {
  if (!sdk_table_) return 0;
  const SdkEntryTable& sdk = *sdk_table_;
  const int32_t groups = sdk.core_group_count ? sdk.core_group_count(sdk.instance, 0) : 0;
  if (groups > 1) {
    std::string composed;
    // Stops once the text is full, however many groups the SDK claims.
    for (int32_t group = 0; group < groups && composed.size() <= kCoreCountTextMax; ++group) {
      const int32_t cores = sdk.core_count ? sdk.core_count(sdk.instance, 0, group) : -1;
      if (group > 0) composed += " + ";
      composed += std::to_string(cores);
    }
    text = composed.substr(0, kCoreCountTextMax);
  } else if (sdk.core_count) {
    const int32_t cores = sdk.core_count(sdk.instance, 0, cpuid_sdk::kAllCoreGroups);
    if (cores > 0) text = std::to_string(cores);
  }
  return 1;
}

int32_t CpuidProvider::GetMemorySize() {
  if (!sdk_table_) return 0;
  if (!sdk_table_->memory_size) return -1;
  return sdk_table_->memory_size(sdk_table_->instance);
}

float CpuidProvider::GetMemoryClock() {
  if (!sdk_table_ || !sdk_table_->memory_clock) return 0.0f;
  const float clock = sdk_table_->memory_clock(sdk_table_->instance);
  return clock > 0.0f ? clock : 0.0f;
}
}  // namespace sysinfo
