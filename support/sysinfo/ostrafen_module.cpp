// The system-information module "Ostrafen": processor, mainboard, graphics and memory
// data from the CPUID SDK, kept fresh by a poll thread.
#include <string>

#include "computer_name.h"
#include "cpuid_provider.h"
#include "device_info.h"
#include "device_queries.h"
#include "module_record.h"
#include "script_args.h"

namespace {
using Info = v8::FunctionCallbackInfo<v8::Value>;

sysinfo::MonitorState Monitor;
// Kept for script; the module never calls it. A plain persistent handle: it is reset by
// the environment's clean-up, never by a destructor after the engine is gone.
v8::Persistent<v8::Value> ScriptCallback;
bool CleanupRegistered = false;

// Builds a script object key by key, in the order of the calls. Keys are defined as own
// data properties: setters on the prototype chain neither run nor take the key.
class ObjectBuilder {
 public:
  explicit ObjectBuilder(v8::Isolate* isolate)
      : isolate_(isolate), context_(isolate->GetCurrentContext()), object_(v8::Object::New(isolate)) {}

  ObjectBuilder& Set(const char* key, v8::Local<v8::Value> value) {
    object_->CreateDataProperty(context_, Key(key), value).FromMaybe(false);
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

// An array of the elements in order, defined as own data properties.
template <typename Element, typename Build>
v8::Local<v8::Array> ArrayOf(v8::Isolate* isolate, const std::vector<Element>& elements, Build build) {
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Array> array = v8::Array::New(isolate, static_cast<int>(elements.size()));
  uint32_t index = 0;
  for (const Element& element : elements)
    array->CreateDataProperty(context, index++, build(element)).FromMaybe(false);
  return array;
}

v8::Local<v8::Object> ProcessorObject(v8::Isolate* isolate, const sysinfo::DeviceInfo& info) {
  ObjectBuilder cpu(isolate);
  cpu.Set("Name", info.cpu_name).Set("Temperature", info.cpu_temperature);
  for (const sysinfo::ReadingList& list : info.cpu_lists) {
    const char* value_key = list.temperatures ? "Temperature" : "Usage";
    cpu.Set(list.temperatures ? "Temperaturearray" : "Usagearray",
            ArrayOf(isolate, list.readings, [&](const sysinfo::NamedValue& reading) {
              return ObjectBuilder(isolate).Set("Name", reading.name).Set(value_key, reading.value).Get();
            }));
  }
  cpu.Set("Freqency", info.cpu_frequency).Set("CoreNumber", info.core_count);
  return cpu.Get();
}

v8::Local<v8::Object> DeviceInfoObject(v8::Isolate* isolate, const sysinfo::DeviceInfo& info) {
  ObjectBuilder device_info(isolate);
  device_info.Set("CPU", ProcessorObject(isolate, info));
  device_info.Set("MotherBoard", ObjectBuilder(isolate)
                                     .Set("Name", info.board_name)
                                     .Set("Temperature", info.board_temperature)
                                     .Get());
  device_info.Set("GPU", ArrayOf(isolate, info.graphics, [&](const sysinfo::GraphicsInfo& adapter) {
    ObjectBuilder element(isolate);
    element.Set("Name", adapter.name);
    if (adapter.has_temperature) element.Set("Temperature", adapter.temperature);
    return element.Get();
  }));
  device_info.Set("DRAM", ObjectBuilder(isolate)
                              .Set("MemorySize", info.memory_size)
                              .Set("Freqency", info.memory_frequency)
                              .Get());
  return device_info.Get();
}

void StopAtTeardown(void*) {
  Monitor.Shutdown();
  ScriptCallback.Reset();
  CleanupRegistered = false;
}

// The host's exit (process.exit(), an uncaught exception) ends polling while the poll
// thread still runs: on Windows the system ends that thread, wherever it is, before the
// module's static data is released.
void StopAtExit(const Info&) { Monitor.Shutdown(); }

v8::Local<v8::String> Text(v8::Isolate* isolate, const char* text) {
  return v8::String::NewFromUtf8(isolate, text, v8::NewStringType::kNormal).ToLocalChecked();
}

// process.on("exit", StopAtExit); nothing when the host has no such process object.
void WatchProcessExit(v8::Isolate* isolate) {
  v8::HandleScope scope(isolate);
  v8::TryCatch swallow(isolate);
  v8::Local<v8::Context> context = isolate->GetCurrentContext();
  v8::Local<v8::Value> process;
  v8::Local<v8::Value> on;
  v8::Local<v8::Function> listener;
  if (!context->Global()->Get(context, Text(isolate, "process")).ToLocal(&process) ||
      !process->IsObject() ||
      !process.As<v8::Object>()->Get(context, Text(isolate, "on")).ToLocal(&on) ||
      !on->IsFunction() ||
      !v8::FunctionTemplate::New(isolate, StopAtExit)->GetFunction(context).ToLocal(&listener))
    return;
  v8::Local<v8::Value> arguments[] = {Text(isolate, "exit"), listener};
  // Should the call fail, the end of the process still finds the state's destructor.
  static_cast<void>(on.As<v8::Function>()->Call(context, process, 2, arguments).IsEmpty());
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
    return sysinfo::FirstReading(table.devices, cpuid_sdk::kDeviceProcessor, sysinfo::kTemperatures);
  });
  info.GetReturnValue().Set(static_cast<double>(temperature));
}

void GetDeviceInfo(const Info& info) {
  // One lock for the whole copy: it shows one refresh, and the memory questions do not
  // meet the poll thread's calls. The objects are built after the lock is released.
  const sysinfo::DeviceInfo snapshot = Monitor.Read(sysinfo::CollectDeviceInfo);
  info.GetReturnValue().Set(DeviceInfoObject(info.GetIsolate(), snapshot));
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
  // The poll thread ends with the host's environment or at its exit event; a host that
  // ends otherwise ends it through the state's destructor.
  if (!CleanupRegistered) {
    node::AddEnvironmentCleanupHook(exports->GetIsolate(), StopAtTeardown, nullptr);
    WatchProcessExit(exports->GetIsolate());
    CleanupRegistered = true;
  }
}
}  // namespace

SUPPORT_MODULE(Ostrafen, RegisterExports)
