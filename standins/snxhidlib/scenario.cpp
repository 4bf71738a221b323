/*
 * Turns the scenario text into a Scenario line by line, giving up at the first bad line and naming
 * its number; a failed parse leaves the caller's Scenario untouched. Each key=value goes to Apply,
 * which checks the value with Number against a limit for that key.
 */
#include "scenario.h"

#include <cerrno>
#include <cstdlib>
#include <sstream>

namespace snxsim {
namespace {

std::string Trim(const std::string& text) {
  size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

bool Number(const std::string& text, uint64_t limit, uint64_t* value) {
  // Signs are refused because strtoull would wrap a negative value.
  if (text.empty() || text[0] == '-') return false;
  errno = 0;
  char* end = nullptr;
  // Base 0 takes 0x for hex and a leading 0 for octal, so "017" reads as 15; trailing text such as
  // "12ms", or overflow, fails.
  unsigned long long n = std::strtoull(text.c_str(), &end, 0);
  if (errno || *end || n > limit) return false;
  *value = n;
  return true;
}

const char* const kFailable[] = {"SetPassword",     "SetChipName", "SetVendorID",   "SetProductID",  "SetCodeSecurity",
                                 "LoadSN8FileData", "LoadBuffer",  "LoadBinBuffer", "LoadHexBuffer"};

bool Apply(const std::string& key, const std::string& value, Scenario* s) {
  std::istringstream words(value);
  std::string a, b, extra;
  // Up to three words; a non-empty third means too many for chip and device.
  words >> a >> b >> extra;
  uint64_t n = 0, m = 0;
  if (key == "password") {
    // The whole value, inner spaces included.
    s->password = value;
    return true;
  }
  if (key == "chip") {
    if (a.empty() || !Number(b, 255, &n) || !extra.empty()) return false;
    // A repeated chip name replaces the earlier series.
    s->chips[a] = static_cast<int>(n);
    return true;
  }
  if (key == "device") {
    if (!Number(a, 0xFFFF, &n) || !Number(b, 0xFFFF, &m) || !extra.empty()) return false;
    s->devices.emplace_back(static_cast<uint16_t>(n), static_cast<uint16_t>(m));
    return true;
  }
  if (key == "isp_ms") {
    if (!Number(value, 600000, &n)) return false;
    s->isp_ms = static_cast<int>(n);
    return true;
  }
  if (key == "result") {
    if (!Number(value, 0xFFFFFFFF, &n)) return false;
    s->result = static_cast<uint32_t>(n);
    return true;
  }
  if (key == "stall_at") {
    if (!Number(value, 100, &n)) return false;
    s->stall_at = static_cast<int>(n);
    return true;
  }
  if (key == "stall_ms") {
    if (!Number(value, 3600000, &n)) return false;
    s->stall_ms = static_cast<int>(n);
    return true;
  }
  if (key == "endless") {
    if (!Number(value, 1, &n)) return false;
    s->endless = n == 1;
    return true;
  }
  if (key == "checksum") {
    if (!Number(value, 0xFFFFFFFF, &n)) return false;
    // Kept in 64 bits so that every 32-bit value stays apart from the -1 that means the image's
    // own.
    s->checksum = static_cast<int64_t>(n);
    return true;
  }
  if (key == "fail") {
    for (const char* name : kFailable) {
      // Names must match exactly; any other name, like any unknown key, falls through to false.
      if (value == name) {
        s->fail.insert(value);
        return true;
      }
    }
  }
  return false;
}

}  // namespace

bool ParseScenario(const std::string& text, Scenario* scenario, std::string* error) {
  Scenario parsed;
  std::istringstream in(text);
  int number = 0;
  for (std::string raw; std::getline(in, raw);) {
    // Counts every line, blank and comment lines too, so the error names the file's own line.
    ++number;
    std::string line = Trim(raw);
    if (line.empty() || line[0] == '#') continue;
    size_t eq = line.find('=');
    std::string key = eq == std::string::npos ? line : Trim(line.substr(0, eq));
    if (eq == std::string::npos || !Apply(key, Trim(line.substr(eq + 1)), &parsed)) {
      *error = "line " + std::to_string(number) + ": bad entry " + line;
      return false;
    }
  }
  if (parsed.chips.empty()) {
    // Any chip line replaces this whole built-in table.
    parsed.chips = {{"SN32F248B", 14}, {"SN32F268", 13}, {"SN32F299", 18}, {"SN8F22E88", 12}, {"SN8F2288", 6}};
  }
  *scenario = std::move(parsed);
  return true;
}

}  // namespace snxsim
