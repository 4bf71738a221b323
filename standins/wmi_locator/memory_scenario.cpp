/*
 * Reads a list of modules from the file that ORVEL_WMI_SCENARIO names: a "module" line starts one,
 * and each later line sets names_fail or adds a string, null or number property to the last one.
 * Reading stops at the first bad line with the error set.
 */
#include "memory_scenario.h"

#include <cstdio>
#include <sstream>

#include "utf8_file.h"

namespace {
bool parse_line(const std::string& line, std::vector<memory_module>& modules, std::string& error) {
  std::istringstream in(line);
  std::string key;
  in >> key;
  if (key.empty() || key[0] == '#') return true;
  if (key == "module") {
    modules.emplace_back();
    return true;
  }
  // The comma expression sets the error and returns false.
  if (modules.empty()) return error = "line before any module: " + line, false;
  memory_module& m = modules.back();
  if (key == "names_fail") {
    m.names_fail = true;
    return true;
  }
  std::string name;
  in >> name;
  if (name.empty()) return error = "property without a name: " + line, false;
  // Starts as a CIM_STRING string property until its kind is known.
  memory_property p{standins::FromUtf8(name), memory_property::string, L"", CIM_STRING};
  if (key == "string") {
    std::string rest;
    // The rest of the line after its leading blanks, inner spaces kept.
    std::getline(in >> std::ws, rest);
    p.value = standins::FromUtf8(rest);
  } else if (key == "null") {
    p.kind = memory_property::null_string;
  } else if (key == "number") {
    std::string digits;
    in >> p.cim_type >> digits;
    if (digits.empty()) return error = "number without a type and value: " + line, false;
    p.kind = memory_property::number;
    p.value = standins::FromUtf8(digits);
  } else {
    return error = "unknown line: " + line, false;
  }
  m.properties.push_back(p);
  return true;
}
}  // namespace

bool read_memory_scenario(std::vector<memory_module>& out, std::string& error) {
  out.clear();
  wchar_t path[MAX_PATH];
  const DWORD n = GetEnvironmentVariableW(L"ORVEL_WMI_SCENARIO", path, MAX_PATH);
  // No variable means no modules and success.
  if (n == 0) return true;
  // A path too long for the buffer makes the call return the size it needs, so it is not opened
  // and counts as unopenable.
  FILE* f = n < MAX_PATH ? _wfopen(path, L"rb") : nullptr;
  if (!f) return error = "cannot open the scenario", false;
  std::string text;
  char buffer[4096];
  for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, got);
  std::fclose(f);
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!parse_line(line, out, error)) return false;
  }
  return true;
}
