// Benchmark (not a test): one refresh of the device table from the stand-in SDK for a
// machine of 8 devices x 13 sensor classes x 16 readings beside the same SDK calls made
// directly without a table, rounds interleaved; then, in Node 10 children on the same
// machine, GetDeviceInfo() and the waits of script calls while the poll thread refreshes back
// to back, against one refresh measured in this run. Prints BENCH lines (see scripts/bench).
#include <spawn.h>
#include <sys/wait.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cpuid_provider.h"
#include "device_table.h"

extern char** environ;

namespace {
std::string Scenario() {
  const int device_classes[] = {4, 1024, 32, 32, 64, 64, 128, 256};
  std::string text;
  for (int device = 0; device < 8; ++device) {
    text += "device " + std::to_string(device_classes[device]) + " \"Device model " +
            std::to_string(device) + "\"\n";
    for (const int32_t sensor_class : sysinfo::kRefreshClasses)
      for (int reading = 0; reading < 16; ++reading)
        text += "sensor " + std::to_string(sensor_class) + " \"Sensor " + std::to_string(reading) +
                "\" " + std::to_string(20 + reading) + ".5,30.25\n";
  }
  return text + "cores 8 8\nmemory 32768 2400\n";
}

struct Stats {
  double best, median;
};

Stats Summarise(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return {v.front(), v[v.size() / 2]};
}

double Ms(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// One refresh as the poll thread makes it.
double RefreshMs(sysinfo::CpuidProvider& provider, sysinfo::DeviceTable& devices) {
  std::string core_text;
  const auto start = std::chrono::steady_clock::now();
  provider.Refresh();
  provider.GetCoreCountText(core_text);
  sysinfo::UpdateDeviceTable(provider, devices);
  return Ms(start);
}

// The same provider calls in the same order, their answers dropped.
double DirectCallsMs(sysinfo::CpuidProvider& provider) {
  std::string text;
  sysinfo::SensorInfo info;
  const auto start = std::chrono::steady_clock::now();
  provider.Refresh();
  provider.GetCoreCountText(text);
  for (int32_t device = 0; device < provider.GetDeviceCount(); ++device) {
    if (provider.GetSensorCount(device, sysinfo::kAllSensorClasses) <= 0) continue;
    provider.GetDeviceName(device, text);
    provider.GetDeviceClass(device);
    for (const int32_t sensor_class : sysinfo::kRefreshClasses) {
      const int32_t count = provider.GetSensorCount(device, sensor_class);
      for (int32_t sensor = 0; sensor < count; ++sensor) provider.GetSensorInfo(device, sensor, sensor_class, info);
    }
  }
  return Ms(start);
}

// Runs the script-call part in Node 10; its JSON line, or empty.
std::string RunScriptCalls() {
  const std::string output = (std::filesystem::current_path() / "script_calls.json").string();
  setenv("OSTRAFEN", OSTRAFEN_MODULE, 1);
  std::string node = NODE10;
  std::string script = SCRIPT_CALLS;
  std::vector<char*> argv = {node.data(), script.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t child = 0;
  const bool started = posix_spawn(&child, node.c_str(), &actions, nullptr, argv.data(), environ) == 0;
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  if (!started || waitpid(child, &status, 0) != child || status != 0) return {};
  std::ifstream file(output);
  std::string line;
  std::getline(file, line);
  return line;
}

// The number after "key": in the JSON text, searched from `from`.
double Field(const std::string& json, const std::string& key, size_t from = 0) {
  const size_t at = json.find("\"" + key + "\":", from);
  return at == std::string::npos ? -1 : std::stod(json.substr(at + key.size() + 3));
}
}  // namespace

int main() {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("sysinfo-bench-" + std::to_string(getpid()));
  std::filesystem::create_directories(folder / "DllSDK");
  std::filesystem::create_symlink(CPUIDSDK, folder / "DllSDK" / "cpuidsdk64.dll");
  std::ofstream(folder / "scenario.txt") << Scenario();
  std::filesystem::current_path(folder);
  setenv("ORVEL_CPUIDSDK_SCENARIO", (folder / "scenario.txt").c_str(), 1);
  unsetenv("ORVEL_CPUIDSDK_JOURNAL");

  sysinfo::CpuidProvider provider("bench");
  if (provider.Init() != 1) {
    std::fprintf(stderr, "the stand-in SDK did not start\n");
    return 1;
  }
  std::vector<double> refresh, direct;
  sysinfo::DeviceTable devices;
  for (int i = 0; i < 200; ++i) {
    refresh.push_back(RefreshMs(provider, devices));
    direct.push_back(DirectCallsMs(provider));
  }
  provider.Close();
  const Stats one_refresh = Summarise(refresh);
  std::vector<double> info_ms, wait_ms, longest_ms, idle_longest_ms;
  for (int run = 0; run < 3; ++run) {
    const std::string script = RunScriptCalls();
    if (script.empty()) {
      std::fprintf(stderr, "the Node 10 part failed\n");
      return 1;
    }
    const size_t polling = script.find("\"polling\"");
    info_ms.push_back(Field(script, "getDeviceInfoMs"));
    wait_ms.push_back(Field(script, "p999", polling));
    longest_ms.push_back(Field(script, "longest", polling));
    idle_longest_ms.push_back(Field(script, "longest", script.find("\"idle\"")));
  }
  std::filesystem::current_path(folder.parent_path());
  std::filesystem::remove_all(folder);
  const auto line = [](const char* name, Stats ours, const char* partner, Stats theirs) {
    std::printf("BENCH\tOstrafen\t%s\tms\t%.3f\t%.3f\t%s\t%.3f\t%.3f\tlower\t-\n", name, ours.best, ours.median,
                partner, theirs.best, theirs.median);
  };
  line("refresh of 8 devices x 13 classes x 16 readings", one_refresh, "the same SDK calls made directly",
       Summarise(direct));
  line("GetDeviceInfo() in Node 10", Summarise(info_ms), "one refresh", one_refresh);
  line("script call wait while polling at interval 0, 99.9th percentile", Summarise(wait_ms), "one refresh",
       one_refresh);
  line("longest script call wait while polling", Summarise(longest_ms), "longest pause of the same loop idle",
       Summarise(idle_longest_ms));
  return 0;
}
