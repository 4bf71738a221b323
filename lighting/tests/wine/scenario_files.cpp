#include "scenario_files.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace {
std::wstring temp_file(const wchar_t* prefix) {
  wchar_t dir[MAX_PATH], path[MAX_PATH];
  GetTempPathW(MAX_PATH, dir);
  GetTempFileNameW(dir, prefix, 0, path);
  return path;
}

std::string read_file(const std::wstring& path) {
  std::string text;
  if (FILE* f = _wfopen(path.c_str(), L"rb")) {
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
    std::fclose(f);
  }
  return text;
}
}  // namespace

standin_files::standin_files(const std::string& scenario_text)
    : scenario_(temp_file(L"scn")), log_(temp_file(L"log")) {
  if (FILE* f = _wfopen(scenario_.c_str(), L"wb")) {
    std::fwrite(scenario_text.data(), 1, scenario_text.size(), f);
    std::fclose(f);
  }
  SetEnvironmentVariableW(L"ORVEL_LIGHTING_SCENARIO", scenario_.c_str());
  SetEnvironmentVariableW(L"ORVEL_LIGHTING_LOG", log_.c_str());
}

standin_files::~standin_files() {
  SetEnvironmentVariableW(L"ORVEL_LIGHTING_SCENARIO", nullptr);
  SetEnvironmentVariableW(L"ORVEL_LIGHTING_LOG", nullptr);
  DeleteFileW(scenario_.c_str());
  DeleteFileW(log_.c_str());
}

std::vector<std::string> standin_files::log_lines() const {
  std::vector<std::string> lines;
  std::istringstream in(read_file(log_));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> standin_files::log_matching(const std::string& text) const {
  std::vector<std::string> out;
  for (const auto& line : log_lines())
    if (line.find(text) != std::string::npos) out.push_back(line);
  return out;
}

unsigned long log_thread(const std::string& line) { return std::strtoul(line.c_str(), nullptr, 10); }
