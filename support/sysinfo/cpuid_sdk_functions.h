// The CPUID SDK as this module calls it: the identifiers that the library's exported
// "QueryInterface" takes and the shape of each entry point it returns. The stand-in SDK
// builds from this header too, so both sides agree on every identifier.
#pragma once
#include <cstdint>

namespace cpuid_sdk {
using Instance = void*;
// A length-prefixed system string (BSTR) holding 8-bit text; the caller frees it.
using Text = char*;

constexpr const char* kQueryInterfaceExport = "QueryInterface";
using QueryInterfaceFn = void* (*)(uint32_t function_id);

enum FunctionId : uint32_t {
  kCreateInstance = 0x5C1D0001,
  kDestroyInstance = 0x5C1D0002,
  kInit = 0x5C1D0003,
  kClose = 0x5C1D0004,
  kRefreshInformation = 0x5C1D0005,
  kGetNumberOfDevices = 0x5C1D0006,
  kGetDeviceClass = 0x5C1D0007,
  kGetDeviceName = 0x5C1D0008,
  kGetDeviceName2 = 0x5C1D0009,
  kGetNumberOfSensors = 0x5C1D000A,
  kGetSensorReport = 0x5C1D000B,
  kPerSensorOperation = 0x5C1D000C,
  kGetProcessorCoreGroupCount = 0x5C1D000D,
  kGetProcessorCoreCount = 0x5C1D000E,
  kGetMemorySize = 0x5C1D000F,
  kGetMemoryClock = 0x5C1D0010,
};

constexpr int32_t kInitFlagsAll = 0x7FFFFFFF;
constexpr int32_t kAllSensorClasses = -1;
constexpr int32_t kAllCoreGroups = -1;

// Error codes of kInit.
constexpr int32_t kInitOk = 0;
constexpr int32_t kInitDriverError = 2;
constexpr int32_t kInitVirtualMachine = 4;
constexpr int32_t kInitMutexLocked = 8;

// Device classes.
constexpr int32_t kDeviceProcessor = 4;
constexpr int32_t kDeviceDisplayAdapter = 32;
constexpr int32_t kDeviceMainboard = 1024;

using CreateInstanceFn = Instance (*)();
using DestroyInstanceFn = void (*)(Instance);
using InitFn = int32_t (*)(Instance, const char* folder, const char* dll_path, int32_t flags,
                           int32_t* error_code, int32_t* extended_code);
using CloseFn = void (*)(Instance);
using RefreshInformationFn = void (*)(Instance);
using GetNumberOfDevicesFn = int32_t (*)(Instance);
using GetDeviceClassFn = int32_t (*)(Instance, int32_t device);
using GetDeviceNameFn = Text (*)(Instance, int32_t device);
using GetNumberOfSensorsFn = int32_t (*)(Instance, int32_t device, int32_t sensor_class);
// Nonzero when the outputs were filled. `name` may come back even with 0.
using GetSensorReportFn = int32_t (*)(Instance, int32_t device, int32_t sensor, int32_t sensor_class,
                                     int32_t* id, Text* name, int32_t* raw, float* value,
                                     float* further1, float* further2);
using PerSensorOperationFn = void (*)(Instance, int32_t device, int32_t sensor, int32_t sensor_class);
using GetProcessorCoreGroupCountFn = int32_t (*)(Instance, int32_t processor);
using GetProcessorCoreCountFn = int32_t (*)(Instance, int32_t processor, int32_t group);
using GetMemorySizeFn = int32_t (*)(Instance);
using GetMemoryClockFn = float (*)(Instance);
}  // namespace cpuid_sdk
