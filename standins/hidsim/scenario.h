// The devices on the simulated HID bus, read from a scenario file:
//
//   # one [device] section per physical device
//   [device]
//   name = board                           label in the journal
//   mode = normal                          normal | bootloader: the mode it starts in
//   version = 0x0105                       HID version number (release number)
//   normal.ids = 0x0B05 0x1A2B             vendor id, product id in normal mode
//   normal.interface = 0xFF01 0x0001 feature=65 input=0 output=0
//   bootloader.ids = 0x0B05 0x1A2C         the same for bootloader mode
//   bootloader.interface = 0xFF00 0xFF00 input=16
//
// An interface names its usage page and usage, then its report lengths in bytes (report id
// included; a length not given is 0). Numbers are decimal or 0x-hexadecimal. Lines that
// start with # or ; are comments. Unknown keys are errors.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace hidsim {

struct InterfaceSpec {
  uint16_t usage_page = 0;
  uint16_t usage = 0;
  uint16_t feature_length = 0;
  uint16_t input_length = 0;
  uint16_t output_length = 0;
};

// The ids and interfaces a device presents in one mode.
struct Identity {
  bool present = false;  // the scenario gave ids for this mode
  uint16_t vendor_id = 0;
  uint16_t product_id = 0;
  std::vector<InterfaceSpec> interfaces;
};

enum class Mode { normal, bootloader };

struct DeviceSpec {
  std::string name;
  Mode mode = Mode::normal;
  uint16_t version = 0;
  Identity normal;
  Identity bootloader;

  const Identity& Current() const { return mode == Mode::normal ? normal : bootloader; }
};

struct Scenario {
  std::vector<DeviceSpec> devices;
};

// Parses a scenario; on an error returns false with a message that names the line.
bool ParseScenario(const std::string& text, Scenario* scenario, std::string* error);

}  // namespace hidsim
