/*
 * Parses a scenario file line by line into a fresh scenario. create_result, fill_result and list
 * lines may appear anywhere, while xml, xml_null, result and delay lines attach to the most recent
 * device line. The first line that cannot be understood stops reading and leaves its reason in
 * error.
 */
#include "scenario.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "utf8_file.h"

namespace {
bool parse_hresult(const std::string& text, HRESULT& out) {
  char* end = nullptr;
  // Base 0 accepts decimal, 0x hex and leading-0 octal, so 0x80004005 and -2147467259 both give
  // the same 32-bit HRESULT after truncation.
  const long long v = std::strtoll(text.c_str(), &end, 0);
  if (text.empty() || *end) return false;
  out = HRESULT(static_cast<LONG>(static_cast<unsigned long>(v)));
  return true;
}

bool parse_line(const std::string& line, scenario& s, std::string& error) {
  std::istringstream in(line);
  std::string key;
  in >> key;
  if (key.empty() || key[0] == '#') return true;
  if (key == "device") {
    s.devices.emplace_back();
    return true;
  }
  if (key == "create_result" || key == "fill_result") {
    std::string v;
    in >> v;
    // The comma expression sets error and yields false only when the value fails to parse.
    return parse_hresult(v, key == "create_result" ? s.create_result : s.fill_result) ||
           (error = "bad result: " + line, false);
  }
  if (key == "list") {
    for (std::string pair; in >> pair;) {
      const auto colon = pair.find(':');
      list_answer a{};
      if (colon == std::string::npos || !parse_hresult(pair.substr(0, colon), a.result))
        return error = "bad list answer: " + pair, false;
      // The count after the colon is read leniently: "0x1:3" gives result 1 and count 3, while a
      // count that isn't a number reads as 0.
      a.count = UINT32(std::strtoul(pair.c_str() + colon + 1, nullptr, 10));
      s.list.push_back(a);
    }
    return true;
  }
  if (s.devices.empty()) return error = "device line before any device: " + line, false;
  device_scenario& d = s.devices.back();
  if (key == "xml") {
    std::string rest;
    // Skips the spaces after the key and keeps the rest of the line verbatim, inner spaces
    // included.
    std::getline(in >> std::ws, rest);
    d.xml = standins::FromUtf8(rest);
    return true;
  }
  if (key == "xml_null") {
    d.xml_null = true;
    return true;
  }
  std::string method;
  in >> method;
  if (key == "result") {
    for (std::string v; in >> v;) {
      HRESULT hr = 0;
      if (!parse_hresult(v, hr)) return error = "bad result: " + line, false;
      d.results[method].push_back(hr);
    }
    return true;
  }
  if (key == "delay") {
    DWORD ms = 0;
    in >> ms;
    d.delays[method] = ms;
    return true;
  }
  error = "unknown line: " + line;
  return false;
}
}  // namespace

bool read_scenario(const std::wstring& path, scenario& out, std::string& error) {
  FILE* f = _wfopen(path.c_str(), L"rb");
  if (!f) {
    error = "cannot open the scenario";
    return false;
  }
  std::string text;
  char buffer[4096];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
  std::fclose(f);
  out = scenario{};
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!parse_line(line, out, error)) return false;
  }
  return true;
}
