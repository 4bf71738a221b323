/*
 * Turns scenario text into a list of DeviceSpec values, line by line. Each [device] header opens a
 * new device, and each key = value line goes through ApplyKey and then ApplyFault to a field
 * parser. The first bad line stops the parse with its line number. After the last line, each
 * device is checked for the identities and chip its protocol needs. The result is built in a local
 * Scenario and moved out only on success, so the caller's scenario is untouched on failure and
 * partial writes by a failing field parser never escape.
 */
#include "scenario.h"

#include <cerrno>
#include <cstdlib>
#include <map>
#include <sstream>

namespace hidsim {
namespace {

// Strips spaces, tabs and carriage returns from both ends, so files with CRLF line endings parse
// like LF ones; an all-blank line becomes empty.
std::string Trim(const std::string& text) {
  size_t first = text.find_first_not_of(" \t\r");
  if (first == std::string::npos) return "";
  size_t last = text.find_last_not_of(" \t\r");
  return text.substr(first, last - first + 1);
}

// Base 0 lets strtoul take decimal, 0x-hexadecimal and also octal with a leading 0: "0x1209" gives
// 4617 and "010" gives 8. A leading minus is refused because strtoul would wrap "-1" to a huge
// value; trailing characters (*end non-zero) and values above 0xFFFF fail too.
bool ParseU16(const std::string& text, uint16_t* value) {
  if (text.empty()) return false;
  errno = 0;
  char* end = nullptr;
  unsigned long number = std::strtoul(text.c_str(), &end, 0);
  if (errno || *end || number > 0xFFFF || text[0] == '-') return false;
  *value = static_cast<uint16_t>(number);
  return true;
}

// Splits on any run of whitespace, so several spaces between words count as one.
std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// Marks the mode present even when the numbers fail; a failure aborts the whole parse, so that
// mark never survives. Exactly two words are needed, vendor id first.
bool ParseIds(const std::string& value, Identity* identity) {
  std::vector<std::string> words = Words(value);
  identity->present = true;
  return words.size() == 2 && ParseU16(words[0], &identity->vendor_id) && ParseU16(words[1], &identity->product_id);
}

// Usage page and usage come first; each later word must be feature=, input= or output= with a
// 16-bit number, and a length left out stays 0. Each successful call appends one interface, so
// repeated interface lines give a mode several interfaces numbered in file order.
bool ParseInterface(const std::string& value, Identity* identity) {
  std::vector<std::string> words = Words(value);
  InterfaceSpec spec;
  if (words.size() < 2 || !ParseU16(words[0], &spec.usage_page) || !ParseU16(words[1], &spec.usage)) return false;
  for (size_t i = 2; i < words.size(); ++i) {
    size_t eq = words[i].find('=');
    if (eq == std::string::npos) return false;
    std::string key = words[i].substr(0, eq);
    uint16_t* field = key == "feature" ? &spec.feature_length
                      : key == "input" ? &spec.input_length
                      : key == "output" ? &spec.output_length
                                        : nullptr;
    if (!field || !ParseU16(words[i].substr(eq + 1), field)) return false;
  }
  identity->interfaces.push_back(spec);
  return true;
}

// The cap of 0x7FFFFFFF makes every accepted value fit in an int when callers cast it.
bool ParseU32(const std::string& text, uint32_t* value) {
  if (text.empty() || text[0] == '-') return false;
  errno = 0;
  char* end = nullptr;
  unsigned long long number = std::strtoull(text.c_str(), &end, 0);
  if (errno || *end || number > 0x7FFFFFFF) return false;
  *value = static_cast<uint32_t>(number);
  return true;
}

// Milliseconds, or "never" when allowed.
bool ParseMs(const std::string& text, int* ms, bool neverAllowed) {
  if (neverAllowed && text == "never") {
    *ms = kNever;
    return true;
  }
  uint32_t value = 0;
  // At most 3600000 ms, one hour; "never" maps to kNever (-1) only where the caller allows it.
  if (!ParseU32(text, &value) || value > 3600000) return false;
  *ms = static_cast<int>(value);
  return true;
}

bool ParseMode(const std::string& text, Mode* mode) {
  if (text != "normal" && text != "bootloader") return false;
  *mode = text == "normal" ? Mode::normal : Mode::bootloader;
  return true;
}

// Counts run from 1 to 1000, or "always" for kAlways. Zero is rejected; with it
// RefuseFault::Refuses would never refuse anything.
bool ParseCount(const std::string& value, int* count) {
  uint32_t n = 0;
  if (value == "always") {
    *count = kAlways;
    return true;
  }
  if (!ParseU32(value, &n) || n == 0 || n > 1000) return false;
  *count = static_cast<int>(n);
  return true;
}

bool ParseRefuse(const std::string& value, Faults* faults) {
  std::vector<std::string> words = Words(value);
  uint32_t block = 0;
  if (words.size() != 2 || !ParseU32(words[0], &block) || block > 0xFFFF) return false;
  // operator[] creates the block's entry before the count is parsed; a bad count still fails the
  // whole parse. A second refuse line for the same block replaces its count.
  return ParseCount(words[1], &faults->refuse[static_cast<int>(block)]);
}

bool ParseDisconnect(const std::string& value, Faults* faults) {
  std::vector<std::string> words = Words(value);
  uint32_t block = 0;
  if (words.size() != 2 || !ParseU32(words[0], &block) || block > 0xFFFF) return false;
  // Only one disconnect block is kept, so a later disconnect line overwrites an earlier one.
  faults->disconnect_block = static_cast<int>(block);
  return ParseMs(words[1], &faults->disconnect_return_ms, true);
}

bool ParseAckLate(const std::string& value, Faults* faults) {
  std::vector<std::string> words = Words(value);
  uint32_t block = 0;
  int ms = 0;
  if (words.size() != 2 || !ParseU32(words[0], &block) || block > 0xFFFF || !ParseMs(words[1], &ms, false)) return false;
  faults->ack_late[static_cast<int>(block)] = ms;
  return true;
}

bool ParseReplug(const std::string& value, Faults* faults) {
  std::vector<std::string> words = Words(value);
  // Unlike the disconnect return time, the replug time cannot be "never".
  return words.size() == 2 && ParseMs(words[0], &faults->replug_ms, false) && ParseU16(words[1], &faults->replug_version);
}

// Returns false for any key it doesn't know, which ParseScenario reports as a bad entry; this is
// how unknown keys become errors.
bool ApplyFault(const std::string& key, const std::string& value, Faults* faults) {
  if (key == "replug") return ParseReplug(value, faults);
  if (key == "refuse_clear") return ParseCount(value, &faults->refuse_clear);
  if (key == "ack_late") return ParseAckLate(value, faults);
  if (key == "start_status") {
    uint16_t status = 0;
    // Parsed as 16 bits, then bounded to 0..255 so it fits the status byte.
    if (!ParseU16(value, &status) || status > 255) return false;
    faults->start_status = status;
    return true;
  }
  if (key == "answer_ms") return ParseMs(value, &faults->answer_ms, false);
  if (key == "refuse") return ParseRefuse(value, faults);
  if (key == "disconnect") return ParseDisconnect(value, faults);
  if (key == "install_pending_ms") return ParseMs(value, &faults->install_pending_ms, true);
  if (key == "no_return") {
    Mode mode;
    if (!ParseMode(value, &mode)) return false;
    // Indexed by the Mode's enum value: normal 0, bootloader 1.
    faults->no_return[static_cast<int>(mode)] = true;
    return true;
  }
  if (key == "boots_to") {
    Mode mode;
    if (!ParseMode(value, &mode)) return false;
    faults->boots_to_bootloader = mode == Mode::bootloader;
    return true;
  }
  return false;
}

bool ApplyKey(const std::string& key, const std::string& value, DeviceSpec* device) {
  if (key == "name") {
    device->name = value;
    return true;
  }
  if (key == "mode") return ParseMode(value, &device->mode);
  if (key == "protocol") {
    static const std::map<std::string, Protocol> kProtocols = {
        {"none", Protocol::none}, {"dfu", Protocol::dfu}, {"merrow", Protocol::merrow}, {"lpc11uxx", Protocol::lpc11uxx}};
    auto it = kProtocols.find(value);
    if (it == kProtocols.end()) return false;
    device->protocol = it->second;
    return true;
  }
  if (key == "chip") {
    device->chip = value;
    // The value is stored before the check, but an empty chip fails the parse.
    return !value.empty();
  }
  if (key == "restart") {
    if (value != "reenumerate" && value != "in_place") return false;
    device->restart_in_place = value == "in_place";
    return true;
  }
  if (key == "erase_ms") return ParseMs(value, &device->erase_ms, false);
  if (key == "new_version") return ParseU16(value, &device->new_version);
  if (key == "flash_size") return ParseU32(value, &device->flash_size);
  if (key == "write_ms") return ParseMs(value, &device->write_ms, false);
  if (key == "leave_ms") return ParseMs(value, &device->leave_ms, false);
  if (key == "return_ms") return ParseMs(value, &device->return_ms, false);
  if (key == "version") return ParseU16(value, &device->version);
  if (key == "normal.ids") return ParseIds(value, &device->normal);
  if (key == "bootloader.ids") return ParseIds(value, &device->bootloader);
  if (key == "normal.interface") return ParseInterface(value, &device->normal);
  if (key == "bootloader.interface") return ParseInterface(value, &device->bootloader);
  // Keys not handled here fall through to the fault keys.
  return ApplyFault(key, value, &device->faults);
}

}  // namespace

bool ParseScenario(const std::string& text, Scenario* scenario, std::string* error) {
  Scenario parsed;
  std::istringstream in(text);
  // Counts every physical line, blank and comment lines included, so error messages match the
  // file's line numbers.
  int number = 0;
  auto fail = [&](const std::string& why) {
    *error = "line " + std::to_string(number) + ": " + why;
    return false;
  };
  for (std::string raw; std::getline(in, raw);) {
    ++number;
    std::string line = Trim(raw);
    // A comment must start the trimmed line; a # later in a value stays part of the value.
    if (line.empty() || line[0] == '#' || line[0] == ';') continue;
    if (line == "[device]") {
      parsed.devices.emplace_back();
      continue;
    }
    if (line[0] == '[') return fail("unknown section " + line);
    size_t eq = line.find('=');
    if (eq == std::string::npos) return fail("expected key = value");
    // Keys write into the last device, so they are only valid after a [device] header.
    if (parsed.devices.empty()) return fail("a key outside a [device] section");
    std::string key = Trim(line.substr(0, eq));
    // Key and value are trimmed separately, so "name = board" and "name=board" are the same.
    if (!ApplyKey(key, Trim(line.substr(eq + 1)), &parsed.devices.back())) return fail("bad " + key + " entry");
  }
  // Runs after all lines, since a device's keys may come in any order.
  for (const DeviceSpec& device : parsed.devices) {
    const Identity& current = device.Current();
    if (!current.present || current.interfaces.empty()) {
      *error = "device " + device.name + ": no ids or interfaces for the mode it starts in";
      return false;
    }
    // dfu and lpc11uxx devices need ids for both modes; merrow and none devices only need the mode
    // they start in.
    bool twoModes = device.protocol == Protocol::dfu || device.protocol == Protocol::lpc11uxx;
    if (twoModes && (!device.normal.present || !device.bootloader.present)) {
      *error = "device " + device.name + ": a bootloader device needs ids for both modes";
      return false;
    }
    if (device.protocol == Protocol::lpc11uxx && device.chip.empty()) {
      *error = "device " + device.name + ": an lpc11uxx device needs its chip";
      return false;
    }
  }
  *scenario = std::move(parsed);
  return true;
}

}  // namespace hidsim
