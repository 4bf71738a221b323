/*
 * Backs standin_files. The constructor creates three temporary files, writes the two scenario
 * texts and points three environment variables at the scenario, WMI and log paths. The destructor
 * clears the variables and deletes the files. The log is read anew and split into lines on every
 * query, so each call sees everything written so far.
 */
#include "scenario_files.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace {
std::wstring temp_file(const wchar_t* prefix) {
  wchar_t dir[MAX_PATH], path[MAX_PATH];
  GetTempPathW(MAX_PATH, dir);
  // A unique value of 0 makes GetTempFileNameW choose a fresh name and create the empty file
  // itself.
  GetTempFileNameW(dir, prefix, 0, path);
  return path;
}

std::string read_file(const std::wstring& path) {
  std::string text;
  if (FILE* f = _wfopen(path.c_str(), L"rb")) {
    char buffer[4096];
    // Reads in 4096-byte chunks until fread returns 0. A file that cannot be opened reads as an
    // empty text.
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
    std::fclose(f);
  }
  return text;
}


void write_file(const std::wstring& path, const std::string& text) {
  // Binary mode writes the text's '\n' line ends unchanged.
  if (FILE* f = _wfopen(path.c_str(), L"wb")) {
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  }
}
}  // namespace

standin_files::standin_files(const std::string& scenario_text, const std::string& wmi_text)
    : scenario_(temp_file(L"scn")), wmi_(temp_file(L"wmi")), log_(temp_file(L"log")) {
  write_file(scenario_, scenario_text);
  write_file(wmi_, wmi_text);
  SetEnvironmentVariableW(L"ORVEL_LIGHTING_SCENARIO", scenario_.c_str());
  SetEnvironmentVariableW(L"ORVEL_WMI_SCENARIO", wmi_.c_str());
  SetEnvironmentVariableW(L"ORVEL_LIGHTING_LOG", log_.c_str());
}

standin_files::~standin_files() {
  // Passing null deletes each variable, so nothing keeps naming files that are about to be
  // deleted.
  SetEnvironmentVariableW(L"ORVEL_LIGHTING_SCENARIO", nullptr);
  SetEnvironmentVariableW(L"ORVEL_WMI_SCENARIO", nullptr);
  SetEnvironmentVariableW(L"ORVEL_LIGHTING_LOG", nullptr);
  DeleteFileW(scenario_.c_str());
  DeleteFileW(wmi_.c_str());
  DeleteFileW(log_.c_str());
}

std::vector<std::string> standin_files::log_lines() const {
  std::vector<std::string> lines;
  std::istringstream in(read_file(log_));
  // getline splits on '\n', and a final newline adds no empty last line.
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

std::vector<std::string> standin_files::log_matching(const std::string& text) const {
  std::vector<std::string> out;
  for (const auto& line : log_lines())
    if (line.find(text) != std::string::npos) out.push_back(line);
  return out;
}

// strtoul reads the leading decimal digits; a line that does not start with a digit gives 0.
unsigned long log_thread(const std::string& line) { return std::strtoul(line.c_str(), nullptr, 10); }
