// The devices on the simulated HID bus, read from a scenario file:
//
//   # one [device] section per physical device
//   [device]
//   name = board                           label in the journal
//   mode = normal                          normal | bootloader: the mode it starts in
//   version = 0x0105                       HID version number (release number)
//   normal.ids = 0x1209 0x000A             vendor id, product id in normal mode
//   normal.interface = 0xFF01 0x0001 feature=65 input=0 output=0
//   bootloader.ids = 0x1209 0x000B         the same for bootloader mode
//   bootloader.interface = 0xFF00 0xFF00 input=16
//   protocol = dfu                         none | dfu | merrow | lpc11uxx: the device side it speaks
//   chip = 11U35_28K                       lpc11uxx: the chip, which sets the flash size
//                                          and the block index form (as IC_NAME does)
//   restart = reenumerate                  merrow: after the end report it answers status 3
//                                          and re-enumerates (reenumerate), or stays on the
//                                          bus, silent for return_ms (in_place)
//   erase_ms = 1500                        lpc11uxx: time the flash clear takes
//   new_version = 0x1023                   version after a checked image was flashed
//   flash_size = 0x10000                   bytes of flash behind the bootloader
//   write_ms = 20                          flash time of one block (default 0): a block sooner after
//                                          the last one is refused as busy
//   leave_ms = 100                         from a restart command until it leaves the bus
//   return_ms = 700                        from leaving until it arrives in its new mode
//
// Faults, any number of them:
//   answer_ms = 60                         every feature report takes this long
//   refuse = 3 2                           refuse the first 2 sends of block 3 (or: always);
//                                          a MERROW device leaves them unanswered
//   refuse_clear = 2                       lpc11uxx: refuse the first 2 clear reports (or: always)
//   start_status = 2                       merrow: answer the start report with this status
//   ack_late = 4 300                       merrow: acknowledge the first send of block 4 only
//                                          after 300 ms
//   disconnect = 5 300                     leave the bus when block 5 comes and come back
//                                          after 300 ms with its state (or: never)
//   replug = 2500 0x1024                   leave the bus 2500 ms after the load, by itself, and
//                                          arrive again return_ms later with that version
//   no_return = bootloader                 never arrives again in that mode
//   boots_to = bootloader                  the flashed image does not start
//   install_pending_ms = 2500              a driver installation is pending this long
//                                          after each arrival (or: never)
//
// An interface names its usage page and usage, then its report lengths in bytes (report id
// included; a length not given is 0). Numbers are decimal or 0x-hexadecimal. Lines that
// start with # or ; are comments. Unknown keys are errors.
#pragma once

#include <cstdint>
#include <map>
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
enum class Protocol { none, dfu, merrow, lpc11uxx };

constexpr int kNever = -1;  // a time that never comes
constexpr int kAlways = -1;  // a refusal count without end

struct Faults {
  int answer_ms = 0;
  std::map<int, int> refuse;  // block index -> sends to refuse (kAlways: every one)
  int disconnect_block = -1;  // -1: none
  int disconnect_return_ms = kNever;
  bool no_return[2] = {false, false};  // indexed by Mode
  bool boots_to_bootloader = false;
  int install_pending_ms = 0;  // kNever: pending for ever
  int refuse_clear = 0;         // clear reports to refuse (kAlways: every one)
  int start_status = -1;        // -1: the device answers the start report with status 1
  std::map<int, int> ack_late;  // block -> milliseconds until the first send is acknowledged
  int replug_ms = kNever;       // leaves by itself this long after the load
  uint16_t replug_version = 0;  // and arrives again with this version
};

struct DeviceSpec {
  std::string name;
  Mode mode = Mode::normal;
  uint16_t version = 0;
  Identity normal;
  Identity bootloader;
  Protocol protocol = Protocol::none;
  uint16_t new_version = 0;
  uint32_t flash_size = 0x10000;
  int write_ms = 0;
  int leave_ms = 100;
  int return_ms = 700;
  std::string chip;
  bool restart_in_place = false;
  int erase_ms = 0;
  Faults faults;

  const Identity& Current() const { return mode == Mode::normal ? normal : bootloader; }
  const Identity& Of(Mode m) const { return m == Mode::normal ? normal : bootloader; }
};

struct Scenario {
  std::vector<DeviceSpec> devices;
};

// Parses a scenario; on an error returns false with a message that names the line.
bool ParseScenario(const std::string& text, Scenario* scenario, std::string* error);

}  // namespace hidsim
