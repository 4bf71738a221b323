// Scenarios for the stand-in lighting service and WMI locator and their call log, in
// fresh temporary files that this process's environment names while the object lives.
#pragma once
#include <string>
#include <vector>

class standin_files {
 public:
  // wmi_text: the stand-in WMI locator's scenario, where that locator is registered.
  explicit standin_files(const std::string& scenario_text, const std::string& wmi_text = "");
  ~standin_files();
  standin_files(const standin_files&) = delete;
  standin_files& operator=(const standin_files&) = delete;

  std::vector<std::string> log_lines() const;
  // The lines that contain the text.
  std::vector<std::string> log_matching(const std::string& text) const;

 private:
  std::wstring scenario_;
  std::wstring wmi_;
  std::wstring log_;
};

// The thread id a log line starts with.
unsigned long log_thread(const std::string& line);
