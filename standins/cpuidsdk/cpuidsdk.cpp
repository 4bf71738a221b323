// Stand-in for the CPUID SDK library: the entry points that "QueryInterface" hands out,
// answering from a scenario file and journalling every call (call_journal.h).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>

#include "call_journal.h"
#include "cpuid_sdk_functions.h"
#include "scenario.h"
#include "system_string.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <signal.h>
#include <unistd.h>
#endif

namespace cpuidsdk_standin {
namespace {
using cpuid_sdk::Instance;

// One instance's state: the scenario it read at Init, whether Init succeeded, and how many
// refreshes it has had since.
struct SdkInstance {
  Scenario scenario;
  bool initialised = false;
  int refreshes = 0;
  int end_process_count = 0;  // calls of the scenario's end_process function so far
};

// Live instances in a plain array: statics with destructors could be gone while a host
// that is exiting still calls in.
constexpr int kMaxInstances = 64;
// A handle is valid only while its pointer sits in one of these 64 slots; every check compares
// against them under state_mutex.
SdkInstance* live_instances[kMaxInstances] = {};
std::mutex state_mutex;

// Accepts only a handle found among the live slots, so a destroyed or made-up handle gives null
// rather than being dereferenced.
SdkInstance* Live(Instance handle) {
  if (!handle) return nullptr;
  for (SdkInstance* instance : live_instances)
    if (instance == handle) return instance;
  return nullptr;
}

// Ends the process as a console's Ctrl+C does when no handler takes it: on Windows a thread
// of its own calls ExitProcess, which ends every other thread first; on Linux SIGINT. The
// calling thread stays within its call until then.
[[noreturn]] void EndProcessWhileInCall() {
#ifdef _WIN32
  constexpr DWORD kControlCExit = 0xC000013A;
  // Nothing waits for this thread: ExitProcess ends the caller as well, and the endless sleep only
  // keeps the caller inside its call until then.
  CreateThread(nullptr, 0, [](void*) -> DWORD { ExitProcess(kControlCExit); }, nullptr, 0, nullptr);
  for (;;) Sleep(INFINITE);
#else
  kill(getpid(), SIGINT);
  for (;;) pause();
#endif
}

// One call: journalled, serialised on the stand-in's state, and checked against the
// instance it names. After the library's detach it touches nothing.
class Call {
 public:
  // The journal entry is built first, so even a refused call counts as running and gets its line.
  Call(const char* function, Instance handle) : function_(function), entry_(function) {
    if (entry_.refused()) return;
    // The lock is held for the rest of the call, so calls on any instance never run their bodies
    // at the same time.
    lock_ = std::unique_lock<std::mutex>(state_mutex);
    instance_ = Live(handle);
    if (!instance_) {
      flag_ = "BAD-INSTANCE";
    } else {
      entry_.Dwell(instance_->scenario.delay_us);
      // Init checks its own call once it has read the scenario.
      if (function_ == "Init") return;
      if (!instance_->initialised) flag_ = "BEFORE-INIT";
      EndProcessIfDue();
    }
  }
  // Flags follow the arguments in the journal line.
  ~Call() {
    if (flag_) entry_.Flag(flag_);
  }

  // Counts this call against the scenario's end_process statement.
  void EndProcessIfDue() {
    const Scenario& scenario = instance_->scenario;
    // With end_process naming GetMemorySize and call 3, the third GetMemorySize since the last
    // successful Init ends the process. That count restarts at each Init that reads its scenario.
    if (function_ == scenario.end_process_in && ++instance_->end_process_count == scenario.end_process_call)
      EndProcessWhileInCall();
  }

  JournalEntry& entry() { return entry_; }
  // The instance when it is live and initialised.
  SdkInstance* ready() const { return instance_ && instance_->initialised ? instance_ : nullptr; }
  SdkInstance* instance() const { return instance_; }

 private:
  std::string function_;
  JournalEntry entry_;
  // Members are destroyed in reverse order, so lock_ is released before entry_ dwells and appends
  // its line. The dwell therefore runs outside state_mutex, and other calls can enter and be
  // marked OVERLAP.
  std::unique_lock<std::mutex> lock_;
  SdkInstance* instance_ = nullptr;
  const char* flag_ = nullptr;
};

// A null instance (not live or not initialised) and an index outside the scenario's devices both
// give null.
const Device* FindDevice(SdkInstance* instance, int32_t device) {
  if (!instance || device < 0 || device >= static_cast<int32_t>(instance->scenario.devices.size()))
    return nullptr;
  return &instance->scenario.devices[static_cast<size_t>(device)];
}

bool ClassMatches(const Sensor& sensor, int32_t sensor_class) {
  return sensor_class == cpuid_sdk::kAllSensorClasses || sensor.sensor_class == sensor_class;
}

// A name given as - in the scenario comes back as a null pointer; otherwise the text is a new
// system string.
char* NewText(const std::optional<std::string>& text) {
  return text ? support::AllocateSystemString(text->data(), text->size()) : nullptr;
}

// Picks step min(refreshes - 1, last), and step 0 before any refresh. With 3 steps and 5 refreshes
// it picks step 2. low and high start at that step's value and widen over the non-failing steps up
// to it. The steps list is never empty, since ParseSteps rejects an empty list.
const SensorStep& StepOf(const Sensor& sensor, int refreshes, float& low, float& high) {
  const size_t last = sensor.steps.size() - 1;
  const size_t step = std::min(static_cast<size_t>(refreshes > 0 ? refreshes - 1 : 0), last);
  low = high = sensor.steps[step].value;
  for (size_t i = 0; i <= step; ++i) {
    if (sensor.steps[i].fails) continue;
    low = std::min(low, sensor.steps[i].value);
    high = std::max(high, sensor.steps[i].value);
  }
  return sensor.steps[step];
}

// With ORVEL_CPUIDSDK_SCENARIO unset or empty the scenario stays as constructed and counts as
// read. A file that cannot be opened fails with bad_line 0.
bool ReadScenario(Scenario& scenario, int& bad_line) {
  bad_line = 0;
  const char* path = std::getenv("ORVEL_CPUIDSDK_SCENARIO");
  if (!path || !*path) return true;
  std::ifstream file(path, std::ios::binary);
  if (!file) return false;
  std::stringstream text;
  text << file.rdbuf();
  return ParseScenario(text.str(), scenario, bad_line);
}

// Takes the first free slot; when all 64 are taken the call is flagged NO-ROOM and gives null.
Instance CreateInstance() {
  JournalEntry entry("CreateInstance");
  if (entry.refused()) return nullptr;
  std::lock_guard<std::mutex> lock(state_mutex);
  for (SdkInstance*& slot : live_instances) {
    if (slot) continue;
    slot = new SdkInstance;
    return slot;
  }
  entry.Flag("NO-ROOM");
  return nullptr;
}

void DestroyInstance(Instance handle) {
  JournalEntry entry("DestroyInstance");
  if (entry.refused()) return;
  std::lock_guard<std::mutex> lock(state_mutex);
  for (SdkInstance*& slot : live_instances) {
    // A null slot never matches, so destroying a null handle is journalled as BAD-INSTANCE.
    if (slot != handle || !slot) continue;
    delete slot;
    slot = nullptr;
    return;
  }
  entry.Flag("BAD-INSTANCE");
}

// Reads the scenario file anew at every Init. The dwell the Call set up comes from the scenario
// held before this Init.
int32_t Init(Instance handle, const char* folder, const char* dll_path, int32_t flags,
             int32_t* error_code, int32_t* extended_code) {
  Call call("Init", handle);
  call.entry().Arg(folder).Arg(dll_path).Arg(flags);
  SdkInstance* instance = call.instance();
  int32_t error = cpuid_sdk::kInitDriverError;
  int32_t extended = 0;
  if (instance) {
    Scenario scenario;
    int bad_line = 0;
    // An unreadable scenario leaves the instance's previous scenario and state as they were, and
    // reports kInitDriverError with the bad line as the extended code.
    if (!ReadScenario(scenario, bad_line)) {
      extended = bad_line;
      std::fprintf(stderr, "cpuidsdk stand-in: scenario unreadable (line %d)\n", bad_line);
    } else {
      instance->scenario = std::move(scenario);
      error = instance->scenario.init_error;
      extended = instance->scenario.init_extended;
      // Any init_error other than kInitOk leaves the instance uninitialised, so later calls are
      // flagged BEFORE-INIT and answer as for no instance.
      instance->initialised = error == cpuid_sdk::kInitOk;
      instance->refreshes = 0;
      instance->end_process_count = 0;
      // Counts Init itself against the newly read end_process statement, so end_process Init 1
      // ends the process within the first Init.
      call.EndProcessIfDue();
    }
  }
  // Each out-pointer is optional; the result is also the return value.
  if (error_code) *error_code = error;
  if (extended_code) *extended_code = extended;
  return error;
}

// Only clears initialised: the scenario and refresh count stay, and a later Init replaces them.
void Close(Instance handle) {
  Call call("Close", handle);
  if (SdkInstance* instance = call.instance()) instance->initialised = false;
}

// The refresh count moves only on a ready instance; it chooses which sensor step GetSensorReport
// reports.
void RefreshInformation(Instance handle) {
  Call call("RefreshInformation", handle);
  if (SdkInstance* instance = call.ready()) ++instance->refreshes;
}

int32_t GetNumberOfDevices(Instance handle) {
  Call call("GetNumberOfDevices", handle);
  SdkInstance* instance = call.ready();
  return instance ? static_cast<int32_t>(instance->scenario.devices.size()) : 0;
}

// Gives -1 both for an instance that is not ready and for a device index out of range.
int32_t GetDeviceClass(Instance handle, int32_t device) {
  Call call("GetDeviceClass", handle);
  call.entry().Arg(device);
  const Device* found = FindDevice(call.ready(), device);
  return found ? found->device_class : -1;
}

char* GetDeviceName(Instance handle, int32_t device) {
  Call call("GetDeviceName", handle);
  call.entry().Arg(device);
  const Device* found = FindDevice(call.ready(), device);
  return found ? NewText(found->name) : nullptr;
}

char* GetDeviceName2(Instance handle, int32_t device) {
  Call call("GetDeviceName2", handle);
  call.entry().Arg(device);
  const Device* found = FindDevice(call.ready(), device);
  return found ? NewText(found->name) : nullptr;
}

// Gives -1 for an unknown device, and otherwise the number of its sensors in the class;
// kAllSensorClasses counts them all.
int32_t GetNumberOfSensors(Instance handle, int32_t device, int32_t sensor_class) {
  Call call("GetNumberOfSensors", handle);
  call.entry().Arg(device).Arg(sensor_class);
  const Device* found = FindDevice(call.ready(), device);
  if (!found) return -1;
  int32_t count = 0;
  for (const Sensor& sensor : found->sensors) count += ClassMatches(sensor, sensor_class);
  return count;
}

// The sensor_index-th sensor of the class on the device; null when there is none.
const Sensor* FindSensor(const Device* device, int32_t sensor_index, int32_t sensor_class) {
  if (!device || sensor_index < 0) return nullptr;
  for (const Sensor& sensor : device->sensors)
    if (ClassMatches(sensor, sensor_class) && sensor_index-- == 0) return &sensor;
  return nullptr;
}

int32_t GetSensorReport(Instance handle, int32_t device, int32_t sensor_index, int32_t sensor_class,
                       int32_t* id, char** name, int32_t* raw, float* value, float* further1,
                       float* further2) {
  Call call("GetSensorReport", handle);
  call.entry().Arg(device).Arg(sensor_index).Arg(sensor_class);
  SdkInstance* instance = call.ready();
  const Sensor* sensor = FindSensor(FindDevice(instance, device), sensor_index, sensor_class);
  // Every out-pointer is required; a missing one fails without writing anything.
  if (!sensor || !id || !name || !raw || !value || !further1 || !further2) return 0;
  float low = 0;
  float high = 0;
  // instance is non-null here, because FindDevice gives null for an instance that is not ready.
  const SensorStep& step = StepOf(*sensor, instance->refreshes, low, high);
  // Like a careless SDK, the name comes back even when the report fails.
  *name = NewText(sensor->name);
  // A failing step returns 0 after name was written, leaving the other outputs untouched.
  if (step.fails) return 0;
  *id = sensor_index;
  *raw = sensor->sensor_class | sensor_index;
  *value = step.value;
  *further1 = low;
  *further2 = high;
  return 1;
}

// Only journalled and checked; it changes no state.
void PerSensorOperation(Instance handle, int32_t device, int32_t sensor_index, int32_t sensor_class) {
  Call call("PerSensorOperation", handle);
  call.entry().Arg(device).Arg(sensor_index).Arg(sensor_class);
}

int32_t GetProcessorCoreGroupCount(Instance handle, int32_t processor) {
  Call call("GetProcessorCoreGroupCount", handle);
  call.entry().Arg(processor);
  SdkInstance* instance = call.ready();
  // Only processor 0 has core groups.
  if (!instance || processor != 0) return 0;
  return static_cast<int32_t>(instance->scenario.core_groups.size());
}

int32_t GetProcessorCoreCount(Instance handle, int32_t processor, int32_t group) {
  Call call("GetProcessorCoreCount", handle);
  call.entry().Arg(processor).Arg(group);
  SdkInstance* instance = call.ready();
  if (!instance || processor != 0) return -1;
  const std::vector<int32_t>& groups = instance->scenario.core_groups;
  // kAllCoreGroups sums the groups in 64 bits before narrowing: groups 4 and 8 give 12. With no
  // groups it gives -1.
  if (group == cpuid_sdk::kAllCoreGroups) {
    if (groups.empty()) return -1;
    int64_t total = 0;
    for (int32_t cores : groups) total += cores;
    return static_cast<int32_t>(total);
  }
  if (group < 0 || group >= static_cast<int32_t>(groups.size())) return -1;
  return groups[static_cast<size_t>(group)];
}

int32_t GetMemorySize(Instance handle) {
  Call call("GetMemorySize", handle);
  SdkInstance* instance = call.ready();
  return instance ? instance->scenario.memory_size : 0;
}

float GetMemoryClock(Instance handle) {
  Call call("GetMemoryClock", handle);
  SdkInstance* instance = call.ready();
  return instance ? instance->scenario.memory_clock : 0.0f;
}

// One entry point that QueryInterface can hand out: its id, the name that withhold statements use,
// and its address.
struct Entry {
  uint32_t id;
  const char* name;
  void* function;
};

template <typename Function>
void* Address(Function function) {
  return reinterpret_cast<void*>(function);
}

const Entry kEntries[] = {
    {cpuid_sdk::kCreateInstance, "CreateInstance", Address(CreateInstance)},
    {cpuid_sdk::kDestroyInstance, "DestroyInstance", Address(DestroyInstance)},
    {cpuid_sdk::kInit, "Init", Address(Init)},
    {cpuid_sdk::kClose, "Close", Address(Close)},
    {cpuid_sdk::kRefreshInformation, "RefreshInformation", Address(RefreshInformation)},
    {cpuid_sdk::kGetNumberOfDevices, "GetNumberOfDevices", Address(GetNumberOfDevices)},
    {cpuid_sdk::kGetDeviceClass, "GetDeviceClass", Address(GetDeviceClass)},
    {cpuid_sdk::kGetDeviceName, "GetDeviceName", Address(GetDeviceName)},
    {cpuid_sdk::kGetDeviceName2, "GetDeviceName2", Address(GetDeviceName2)},
    {cpuid_sdk::kGetNumberOfSensors, "GetNumberOfSensors", Address(GetNumberOfSensors)},
    {cpuid_sdk::kGetSensorReport, "GetSensorReport", Address(GetSensorReport)},
    {cpuid_sdk::kPerSensorOperation, "PerSensorOperation", Address(PerSensorOperation)},
    {cpuid_sdk::kGetProcessorCoreGroupCount, "GetProcessorCoreGroupCount",
     Address(GetProcessorCoreGroupCount)},
    {cpuid_sdk::kGetProcessorCoreCount, "GetProcessorCoreCount", Address(GetProcessorCoreCount)},
    {cpuid_sdk::kGetMemorySize, "GetMemorySize", Address(GetMemorySize)},
    {cpuid_sdk::kGetMemoryClock, "GetMemoryClock", Address(GetMemoryClock)},
};

// The functions the scenario withholds: read anew for every query, since the entries are
// bound before any instance (and its scenario) exists.
bool Withheld(const char* name) {
  // Reads the scenario file for each query. An unreadable file withholds nothing, and ReadScenario
  // stops at a bad line, so only withhold statements above it count.
  Scenario scenario;
  int bad_line = 0;
  return ReadScenario(scenario, bad_line) && scenario.withheld.count(name) > 0;
}
}  // namespace
}  // namespace cpuidsdk_standin

#ifdef _WIN32
#define STANDIN_EXPORT __declspec(dllexport)
#else
#define STANDIN_EXPORT __attribute__((visibility("default")))
#endif

// Looks the id up in kEntries and returns the first match unless the scenario withholds it. After
// the detach it returns null.
extern "C" STANDIN_EXPORT void* QueryInterface(uint32_t function_id) {
  using namespace cpuidsdk_standin;
  JournalEntry entry("QueryInterface");
  entry.Arg(function_id);
  if (entry.refused()) return nullptr;
  for (const Entry& known : kEntries) {
    if (known.id != function_id) continue;
    if (Withheld(known.name)) {
      entry.Flag("WITHHELD");
      return nullptr;
    }
    return known.function;
  }
  // An id that no entry carries is flagged UNKNOWN and gives null.
  entry.Flag("UNKNOWN");
  return nullptr;
}

// The loader's detach: at unload, or at the end of the process (on Windows after every
// other thread has ended, before the libraries loaded earlier are detached).
#ifdef _WIN32
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, void*) {
  // Only the process detach is journalled; thread attach and detach notifications are ignored.
  if (reason == DLL_PROCESS_DETACH) cpuidsdk_standin::RecordDetach();
  return TRUE;
}
#else
// Runs when the shared library is unloaded or the process exits, playing the part of the Windows
// detach.
__attribute__((destructor)) static void Detach() { cpuidsdk_standin::RecordDetach(); }
#endif
