#include "scenario.h"

#include <cmath>
#include <cstdlib>
#include <sstream>

namespace cpuidsdk_standin {
namespace {
class LineReader {
 public:
  explicit LineReader(const std::string& line) : line_(line) {}

  bool Word(std::string& word) {
    Skip();
    if (at_ >= line_.size()) return false;
    const size_t end = line_.find_first_of(" \t", at_);
    word = line_.substr(at_, end == std::string::npos ? std::string::npos : end - at_);
    at_ = end == std::string::npos ? line_.size() : end;
    return true;
  }

  // Base 0 lets 0x10 read as 16 and 010 as 8; any trailing text in the word, as in 12a, fails.
  bool Integer(int64_t& value) {
    std::string word;
    if (!Word(word)) return false;
    char* end = nullptr;
    value = std::strtoll(word.c_str(), &end, 0);
    return end && *end == '\0';
  }

  // The 64-bit value is cast to the field's type, so a number out of its range is narrowed without
  // a failure.
  template <typename T>
  bool Integer(T& value) {
    int64_t wide = 0;
    if (!Integer(wide)) return false;
    value = static_cast<T>(wide);
    return true;
  }

  // A "quoted" text (no quotes inside) or - for none.
  bool Name(std::optional<std::string>& name) {
    Skip();
    // At the end of the line both comparisons fail, so a missing name is an error rather than
    // none.
    if (line_.compare(at_, 1, "-") == 0) {
      ++at_;
      name.reset();
      return true;
    }
    if (line_.compare(at_, 1, "\"") != 0) return false;
    const size_t end = line_.find('"', at_ + 1);
    if (end == std::string::npos) return false;
    name = line_.substr(at_ + 1, end - at_ - 1);
    at_ = end + 1;
    return true;
  }

  bool Done() {
    Skip();
    return at_ >= line_.size();
  }

 private:
  void Skip() {
    while (at_ < line_.size() && (line_[at_] == ' ' || line_[at_] == '\t')) ++at_;
  }

  // Holds a reference, so the reader must not outlive the line it was given.
  const std::string& line_;
  size_t at_ = 0;
};

// fail marks the step as failing and leaves its value as constructed. nan, inf and -inf are
// spelled out; anything else must be a whole, non-empty float.
bool ParseStep(const std::string& word, SensorStep& step) {
  if (word == "fail") {
    step.fails = true;
    return true;
  }
  if (word == "nan") step.value = std::nanf("");
  else if (word == "inf") step.value = INFINITY;
  else if (word == "-inf") step.value = -INFINITY;
  else {
    char* end = nullptr;
    step.value = std::strtof(word.c_str(), &end);
    return end && *end == '\0' && !word.empty();
  }
  return true;
}

// Items are split on commas with no spaces, so 1,fail,3 gives three steps. An empty item in the
// middle fails. A trailing comma adds no step, since getline then extracts nothing.
bool ParseSteps(const std::string& list, std::vector<SensorStep>& steps) {
  std::stringstream items(list);
  std::string item;
  while (std::getline(items, item, ',')) {
    SensorStep step;
    if (!ParseStep(item, step)) return false;
    steps.push_back(step);
  }
  return !steps.empty();
}

bool ParseLine(const std::string& line, Scenario& scenario) {
  LineReader reader(line);
  std::string keyword;
  // Word returns only non-empty words, so keyword[0] exists.
  if (!reader.Word(keyword) || keyword[0] == '#') return true;
  if (keyword == "device") {
    Device device;
    if (!reader.Integer(device.device_class) || !reader.Name(device.name)) return false;
    scenario.devices.push_back(device);
  } else if (keyword == "sensor") {
    Sensor sensor;
    std::string values;
    // A sensor belongs to the last device above it; a sensor line before any device fails.
    if (scenario.devices.empty() || !reader.Integer(sensor.sensor_class) ||
        !reader.Name(sensor.name) || !reader.Word(values) || !ParseSteps(values, sensor.steps))
      return false;
    scenario.devices.back().sensors.push_back(sensor);
  } else if (keyword == "cores") {
    int32_t cores = 0;
    // A cores line with no numbers is accepted and adds no group; several cores lines append to
    // the same list.
    while (!reader.Done()) {
      if (!reader.Integer(cores)) return false;
      scenario.core_groups.push_back(cores);
    }
  } else if (keyword == "memory") {
    std::string clock;
    SensorStep step;
    if (!reader.Integer(scenario.memory_size) || !reader.Word(clock) || !ParseStep(clock, step))
      return false;
    scenario.memory_clock = step.value;
  } else if (keyword == "init_error") {
    if (!reader.Integer(scenario.init_error)) return false;
    // The extended code is optional; when present it must be an integer.
    if (!reader.Done() && !reader.Integer(scenario.init_extended)) return false;
  } else if (keyword == "withhold") {
    std::string function;
    while (reader.Word(function)) scenario.withheld.insert(function);
  } else if (keyword == "delay_us") {
    if (!reader.Integer(scenario.delay_us)) return false;
  } else if (keyword == "end_process") {
    if (!reader.Word(scenario.end_process_in)) return false;
    // The call number is optional but must be at least 1 when given; a line with only the function
    // name keeps the count as constructed.
    if (!reader.Done() && (!reader.Integer(scenario.end_process_call) || scenario.end_process_call < 1))
      return false;
  } else {
    return false;
  }
  // Every keyword's line must end after its fields, so extra words make the line fail.
  return reader.Done();
}
}  // namespace

bool ParseScenario(const std::string& text, Scenario& scenario, int& bad_line) {
  std::stringstream lines(text);
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    // Strips the carriage return, so files with Windows line endings parse the same.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!ParseLine(line, scenario)) {
      bad_line = number;
      return false;
    }
  }
  return true;
}
}  // namespace cpuidsdk_standin
