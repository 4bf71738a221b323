// The device side of the DFU-style block protocol, as a device with a bootloader does it.
// Normal mode takes the enter-bootloader command (07 30) and the set-default report
// (07 01 FF). Bootloader mode takes 2056-byte block reports (07 32 index count sum-hi
// sum-lo 0 0, then 2048 data bytes) in order into its flash, checks the 16-bit byte sum
// that comes with the last block, and takes the restart command (07 30), after which it
// starts the flashed image when the sum was right. Every field is checked; a report that
// breaks a rule is refused and leaves the device's state as it was.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "scenario.h"

namespace hidsim {

using Clock = std::chrono::steady_clock;

// What the device did with one feature report.
struct Reply {
  bool accepted = false;
  std::string note;  // for the journal
  enum class Move { none, restart, drop } move = Move::none;
  Mode to = Mode::normal;  // after a restart: the mode the device comes back in
};

constexpr size_t kDfuReportLength = 2056;
constexpr size_t kDfuBlockSize = 2048;

class DfuDevice {
 public:
  explicit DfuDevice(const DeviceSpec& spec);

  // A feature report of the interface's length, report id first, in the given mode.
  Reply OnFeature(Mode mode, const uint8_t* report, size_t length, Clock::time_point now);

  // The programmed part of the flash: the blocks written since the last block 0.
  std::vector<uint8_t> Programmed() const;
  // The last transfer ended with a block whose sum matched the flash.
  bool ImageValid() const { return m_complete; }

 private:
  Reply Block(const uint8_t* report, Clock::time_point now);
  Reply Restart();
  bool FaultRefuses(int index, std::string* why);

  const DeviceSpec m_spec;
  std::vector<uint8_t> m_flash;  // erased bytes read 0xFF
  int m_count = -1;              // index of the last block, from block 0; -1 before block 0
  int m_expected = 0;            // the next block the device takes
  uint32_t m_sum = 0;            // byte sum of the blocks taken so far
  bool m_complete = false;
  size_t m_programmedBlocks = 0;
  bool m_wrote = false;
  Clock::time_point m_lastWrite;
  std::map<int, int> m_refused;  // block -> sends refused so far by a fault
  bool m_disconnected = false;
};

}  // namespace hidsim
