#include "daily_log.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "file_system.h"

namespace support {
namespace {
// A formatted text as the fixed work area of `capacity` bytes would hold it: cut, never
// overflowed.
std::string FormatBounded(size_t capacity, const char* format, va_list values) {
  std::string area(capacity, '\0');
  const int length = std::vsnprintf(&area[0], capacity, format, values);
  area.resize(length < 0 ? 0 : std::min(static_cast<size_t>(length), capacity - 1));
  return area;
}

std::string Format(size_t capacity, const char* format, ...)
    __attribute__((format(printf, 2, 3)));
std::string Format(size_t capacity, const char* format, ...) {
  va_list values;
  va_start(values, format);
  std::string text = FormatBounded(capacity, format, values);
  va_end(values);
  return text;
}
}  // namespace

LogSystem LogSystem::Platform() {
#ifdef _WIN32
  return {LocalTimeNow, CurrentDirectory, "C:\\LOG"};
#else
  return {LocalTimeNow, CurrentDirectory, "/LOG"};
#endif
}

DailyLog::DailyLog(std::string name, LogSystem system)
    : system_(std::move(system)), name_(std::move(name)) {}

void DailyLog::LogPrintf(const char* format, ...) {
  va_list values;
  va_start(values, format);
  const std::string message = FormatBounded(kMessageCapacity, format, values);
  va_end(values);
  WriteLine(message);
}

void DailyLog::LogText(const char* text) {
  WriteLine(Format(kMessageCapacity, "%s", text ? text : ""));
}

void DailyLog::LogString(const std::string& text) { LogText(text.c_str()); }

bool DailyLog::AppendLogLine(const std::string& path, const std::string& text, int32_t mode) {
  return WriteTextLine(path, text, mode == 1);
}

std::string DailyLog::BaseFolder() const {
  std::string folder;
  if (!system_.current_directory || !system_.current_directory(folder))
    folder = system_.fallback_folder;
  return folder;
}

void DailyLog::WriteLine(const std::string& message) {
  if (enable_ != 1) return;
  const LocalTime now = system_.now();
  // Precision pads with zeros: "%.2d" writes what "%0.2d" would.
  const std::string prefix = Format(kLineCapacity, "%.2d:%.2d:%.2d:%.3d ::  ", now.hour,
                                    now.minute, now.second, now.millisecond);
  // A line longer than its area is cut off.
  const std::string line = (prefix + message).substr(0, kLineCapacity - 1);

  // A folder or file path longer than its area would name another file: the line is dropped.
  const std::string folder = BaseFolder() + kPathSeparator + "log";
  const std::string file_name =
      Format(kPathCapacity, "%.4d%.2d%.2d_%s.log", now.year, now.month, now.day, name_.c_str());
  const std::string path = folder + kPathSeparator + file_name;
  if (path.size() >= kPathCapacity) return;

  if (!PathExists(folder)) CreateFolder(folder);
  WriteTextLine(path, line, overwrite_ == 1);
}
}  // namespace support
