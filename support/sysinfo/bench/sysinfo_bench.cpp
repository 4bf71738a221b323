// Benchmark (not a test): one refresh of the device table from the stand-in SDK for a
// machine of 8 devices x 13 sensor classes x 16 readings, then, in a Node 10 child on the
// same machine, GetDeviceInfo() and the longest wait of a script call while the poll
// thread refreshes back to back. Ratios are against the refresh measured in this run.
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

double MedianRefreshMs(sysinfo::CpuidProvider& provider, int rounds) {
  std::vector<double> times;
  sysinfo::DeviceTable devices;
  std::string core_text;
  for (int i = 0; i < rounds; ++i) {
    const auto start = std::chrono::steady_clock::now();
    provider.Refresh();
    provider.GetCoreCountText(core_text);
    sysinfo::UpdateDeviceTable(provider, devices);
    times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  return times[times.size() / 2];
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
  const double refresh_ms = MedianRefreshMs(provider, 200);
  provider.Close();
  const std::string script = RunScriptCalls();
  std::filesystem::current_path(folder.parent_path());
  std::filesystem::remove_all(folder);
  if (script.empty()) {
    std::fprintf(stderr, "the Node 10 part failed\n");
    return 1;
  }
  const double info_ms = Field(script, "getDeviceInfoMs");
  std::printf("8 devices x 13 classes x 16 readings (1664 sensor reports per refresh)\n");
  std::printf("RefreshDevices, median of 200:          %8.3f ms\n", refresh_ms);
  std::printf("GetDeviceInfo(), median of 200:         %8.3f ms  (%.2f x one refresh)\n", info_ms,
              info_ms / refresh_ms);
  std::printf("script-call waits over 2 s each:        longest, 99.9th percentile, calls\n");
  for (const char* phase : {"idle", "polling"}) {
    const size_t at = script.find(std::string("\"") + phase + "\"");
    const double longest = Field(script, "longest", at);
    const double p999 = Field(script, "p999", at);
    std::printf("  %-8s %s %8.3f ms (%6.2f x refresh), %6.3f ms (%5.2f x refresh), %d\n", phase,
                phase[0] == 'i' ? "no refreshes:    " : "at interval 0:   ", longest,
                longest / refresh_ms, p999, p999 / refresh_ms,
                static_cast<int>(Field(script, "calls", at)));
  }
  return 0;
}
