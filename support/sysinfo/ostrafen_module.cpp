// The system-information module "Ostrafen": processor, mainboard, graphics and memory
// data from the CPUID SDK, kept fresh by a poll thread.
#include <string>

#include "computer_name.h"
#include "cpuid_provider.h"
#include "device_queries.h"
#include "module_record.h"
#include "monitor_state.h"
#include "script_args.h"
#include "sensor_values.h"

namespace {
using Info = v8::FunctionCallbackInfo<v8::Value>;
using sysinfo::DeviceRecord;
using sysinfo::SensorGroup;

constexpr int32_t kProcessor = cpuid_sdk::kDeviceProcessor;
constexpr int32_t kDisplayAdapter = cpuid_sdk::kDeviceDisplayAdapter;
constexpr int32_t kMainboard = cpuid_sdk::kDeviceMainboard;

sysinfo::MonitorState Monitor;
// Kept for script; the module never calls it. A plain persistent handle: it is reset by
// the environment's clean-up, never by a destructor after the engine is gone.
v8::Persistent<v8::Value> ScriptCallback;
bool CleanupRegistered = false;

// Builds a script object key by key, in the order of the calls.
class ObjectBuilder {
 public:
  explicit ObjectBuilder(v8::Isolate* isolate)
      : isolate_(isolate), context_(isolate->GetCurrentContext()), object_(v8::Object::New(isolate)) {}

  ObjectBuilder& Set(const char* key, v8::Local<v8::Value> value) {
    object_->Set(context_, Key(key), value).FromMaybe(false);
    return *this;
  }
  ObjectBuilder& Set(const char* key, int32_t value) {
    return Set(key, v8::Integer::New(isolate_, value));
  }
  ObjectBuilder& Set(const char* key, const std::string& text) {
    v8::Local<v8::String> value;
    if (!v8::String::NewFromUtf8(isolate_, text.c_str(), v8::NewStringType::kNormal,
                                 static_cast<int>(text.size()))
             .ToLocal(&value))
      value = v8::String::Empty(isolate_);
    return Set(key, value);
  }
  v8::Local<v8::Object> Get() const { return object_; }

 private:
  v8::Local<v8::String> Key(const char* key) {
    return v8::String::NewFromUtf8(isolate_, key, v8::NewStringType::kInternalized)
        .ToLocalChecked();
  }

  v8::Isolate* isolate_;
  v8::Local<v8::Context> context_;
  v8::Local<v8::Object> object_;
};

v8::Local<v8::Array> ReadingArray(v8::Isolate* isolate, const SensorGroup& group,
                                  const char* value_key) {
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Array> array = v8::Array::New(isolate, static_cast<int>(group.readings.size()));
  uint32_t index = 0;
  for (const sysinfo::SensorReading& reading : group.readings) {
    ObjectBuilder element(isolate);
    element.Set("Name", reading.name).Set(value_key, sysinfo::ValueToInt32(reading.value));
    array->Set(context, index++, element.Get()).FromMaybe(false);
  }
  return array;
}

v8::Local<v8::Object> ProcessorObject(v8::Isolate* isolate, const sysinfo::TableView& table) {
  const DeviceRecord* processor = sysinfo::FirstDevice(table.devices, kProcessor);
  ObjectBuilder cpu(isolate);
  cpu.Set("Name", processor ? processor->name : std::string());
  cpu.Set("Temperature", sysinfo::ValueToInt32(
                             sysinfo::FirstReading(table.devices, kProcessor, sysinfo::kTemperatures)));
  if (processor) {
    for (const SensorGroup& group : processor->groups) {
      if (group.sensor_class == sysinfo::kTemperatures)
        cpu.Set("Temperaturearray", ReadingArray(isolate, group, "Temperature"));
      else if (group.sensor_class == sysinfo::kLoads)
        cpu.Set("Usagearray", ReadingArray(isolate, group, "Usage"));
    }
  }
  cpu.Set("Freqency",
          sysinfo::ValueToInt32(sysinfo::FirstReading(table.devices, kProcessor, sysinfo::kClocks)));
  cpu.Set("CoreNumber", table.core_count_text);
  return cpu.Get();
}

v8::Local<v8::Object> MainboardObject(v8::Isolate* isolate, const sysinfo::TableView& table) {
  const DeviceRecord* board = sysinfo::FirstDevice(table.devices, kMainboard);
  ObjectBuilder mainboard(isolate);
  mainboard.Set("Name", board ? board->name : std::string());
  mainboard.Set("Temperature", sysinfo::ValueToInt32(sysinfo::FirstReading(
                                   table.devices, kMainboard, sysinfo::kTemperatures)));
  return mainboard.Get();
}

v8::Local<v8::Array> GraphicsArray(v8::Isolate* isolate, const sysinfo::TableView& table) {
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Array> array = v8::Array::New(isolate);
  uint32_t index = 0;
  for (const DeviceRecord& device : table.devices) {
    if (device.device_class != kDisplayAdapter) continue;
    ObjectBuilder adapter(isolate);
    adapter.Set("Name", device.name);
    if (const SensorGroup* temperatures = sysinfo::FindGroup(device, sysinfo::kTemperatures))
      adapter.Set("Temperature", sysinfo::ValueToInt32(sysinfo::FirstValue(*temperatures)));
    array->Set(context, index++, adapter.Get()).FromMaybe(false);
  }
  return array;
}

v8::Local<v8::Object> MemoryObject(v8::Isolate* isolate, const sysinfo::TableView& table) {
  ObjectBuilder memory(isolate);
  memory.Set("MemorySize", table.provider ? table.provider->GetMemorySize() : 0);
  memory.Set("Freqency",
             table.provider ? sysinfo::ValueToInt32(table.provider->GetMemoryClock()) : 0);
  return memory.Get();
}

void StopAtTeardown(void*) {
  Monitor.Shutdown();
  ScriptCallback.Reset();
  CleanupRegistered = false;
}

void Initialization(const Info& info) {
  std::string computer;
  if (!support::ComputerName(computer)) computer.clear();
  const int32_t code = Monitor.Start(std::make_unique<sysinfo::CpuidProvider>(computer));
  info.GetReturnValue().Set(code);
}

void ShowDebug(const Info& info) { support::ArgUint32(info, 0); }

void DLLCallback(const Info& info) { ScriptCallback.Reset(info.GetIsolate(), info[0]); }

void GetCPUTemperatures(const Info& info) {
  const float temperature = Monitor.Read([](const sysinfo::TableView& table) {
    return sysinfo::FirstReading(table.devices, kProcessor, sysinfo::kTemperatures);
  });
  info.GetReturnValue().Set(static_cast<double>(temperature));
}

void GetDeviceInfo(const Info& info) {
  v8::Isolate* isolate = info.GetIsolate();
  // One lock for the whole object: it shows one refresh, and the memory questions do not
  // meet the poll thread's calls.
  v8::Local<v8::Object> result = Monitor.Read([&](const sysinfo::TableView& table) {
    ObjectBuilder device_info(isolate);
    device_info.Set("CPU", ProcessorObject(isolate, table));
    device_info.Set("MotherBoard", MainboardObject(isolate, table));
    device_info.Set("GPU", GraphicsArray(isolate, table));
    device_info.Set("DRAM", MemoryObject(isolate, table));
    return device_info.Get();
  });
  info.GetReturnValue().Set(result);
}

void ChangeTntervalTime(const Info& info) {
  Monitor.SetInterval(support::ArgUint32(info, 0));
  info.GetReturnValue().Set(1);
}

void RegisterExports(v8::Local<v8::Object> exports, v8::Local<v8::Value>, void*) {
  support::AddFunction(exports, "Initialization", Initialization);
  support::AddFunction(exports, "ShowDebug", ShowDebug);
  support::AddFunction(exports, "DLLCallback", DLLCallback);
  support::AddFunction(exports, "GetCPUTemperatures", GetCPUTemperatures);
  support::AddFunction(exports, "GetDeviceInfo", GetDeviceInfo);
  support::AddFunction(exports, "ChangeTntervalTime", ChangeTntervalTime);
  // The poll thread ends with the host's environment; a host that exits at once ends it
  // through the state's destructor.
  if (!CleanupRegistered) {
    node::AddEnvironmentCleanupHook(exports->GetIsolate(), StopAtTeardown, nullptr);
    CleanupRegistered = true;
  }
}
}  // namespace

SUPPORT_MODULE(Ostrafen, RegisterExports)
