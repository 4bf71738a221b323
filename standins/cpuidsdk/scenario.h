// The machine the stand-in SDK pretends to be, read from a scenario file named by the
// environment variable ORVEL_CPUIDSDK_SCENARIO (none: a machine without devices). One
// statement per line; '#' starts a comment; a name is a "quoted" text or - for none.
//
//   device <class> <name>                 a device; the sensors below belong to it
//   sensor <class> <name> <v0>[,<v1>...]   value after refresh 1, 2, ... (the last one
//                                         repeats); a value is a number, nan, inf, -inf,
//                                         or fail (the report fails, a name comes anyway)
//   cores <n0> [<n1> ...]                 cores per core group (the total for all groups)
//   memory <size> <clock>                 memory size and clock
//   init_error <code> [<extended code>]   the initialisation fails with these codes
//   withhold <function>...                QueryInterface gives no entry for these
//   delay_us <n>                          every call lasts at least this long
//   end_process <function> [<n>]          the n-th call (default 1) of the function since
//                                         Init, Init included, ends the process within the
//                                         call, as a console's Ctrl+C does
#pragma once
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace cpuidsdk_standin {
struct SensorStep {
  bool fails = false;
  float value = 0;
};

struct Sensor {
  int32_t sensor_class = 0;
  std::optional<std::string> name;
  std::vector<SensorStep> steps;
};

struct Device {
  int32_t device_class = 0;
  std::optional<std::string> name;
  std::vector<Sensor> sensors;
};

struct Scenario {
  std::vector<Device> devices;
  std::vector<int32_t> core_groups;
  int32_t memory_size = 0;
  float memory_clock = 0;
  int32_t init_error = 0;
  int32_t init_extended = 0;
  std::set<std::string> withheld;
  uint32_t delay_us = 0;
  std::string end_process_in;  // none when empty
  int end_process_call = 1;
};

// Parses the scenario text; on a bad line returns false with its number in `bad_line`.
bool ParseScenario(const std::string& text, Scenario& scenario, int& bad_line);
}  // namespace cpuidsdk_standin
