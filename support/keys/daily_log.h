// The key-chord module's daily log: while enabled, each call appends one time-stamped
// line to "<current directory>/log/YYYYMMDD_<name>.log", opening and closing the file.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "system_time.h"

namespace support {
// Where the writer reads the time and the current directory; tests set their own.
struct LogSystem {
  std::function<LocalTime()> now = LocalTimeNow;
  std::function<bool(std::string&)> current_directory;
  // Takes the current directory's place when that cannot be read.
  std::string fallback_folder;

  static LogSystem Platform();
};

class DailyLog {
 public:
  // Bounds of the writer's work areas, terminating zero included.
  static constexpr size_t kMessageCapacity = 1024;
  static constexpr size_t kLineCapacity = 272;
  static constexpr size_t kPathCapacity = 272;

  explicit DailyLog(std::string name, LogSystem system = LogSystem::Platform());

  // Formats the message (cut after 1023 characters) and logs it.
  void LogPrintf(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void LogText(const char* text);
  void LogString(const std::string& text);

  void SetLogEnable(int32_t enable) { enable_ = enable; }
  void SetLogOverwrite(int32_t overwrite) { overwrite_ = overwrite; }
  void SetLogName(const std::string& name) { name_ = name; }

  // Writes the text and a line end to `path`: emptied first when mode is 1, appended
  // otherwise. No time prefix, whether logging is enabled or not.
  static bool AppendLogLine(const std::string& path, const std::string& text, int32_t mode);

 private:
  void WriteLine(const std::string& message);
  std::string BaseFolder() const;

  LogSystem system_;
  std::string name_;
  int32_t enable_ = 0;
  int32_t overwrite_ = 0;
};
}  // namespace support
