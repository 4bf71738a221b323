// The device side of the NXP LPC11Uxx bootloader that takes Intel-HEX images. Normal mode
// takes the enter-bootloader command (07 30) and the set-default report (07 01 FF).
// Bootloader mode takes 264-byte reports: 07 32 clears the whole flash (which takes
// erase_ms), 07 34 writes one 256-byte block of a cleared flash (index in byte 2, or in
// bytes 2..3 high byte first for the "11U36"), 07 30 restarts, into the new image when
// every block of the chip was written. The chip name sets the block count as the updater's
// IC_NAME does. A report that breaks a rule is refused and changes nothing.
#pragma once

#include "protocol_device.h"

namespace hidsim {

constexpr size_t kLpcReportLength = 264;
constexpr size_t kLpcBlockSize = 256;

class LpcDevice : public ProtocolDevice {
 public:
  explicit LpcDevice(const DeviceSpec& spec);

  Reply OnFeature(Mode mode, size_t interface, const uint8_t* report, size_t length, Clock::time_point now) override;
  // The whole flash of the chip once it was cleared; empty before.
  std::vector<uint8_t> Programmed() const override;
  bool ImageValid() const override { return m_complete; }

  // Block count of a chip name: 0x60, 0x70, 0x160, else 0xE0.
  static size_t BlocksOf(const std::string& chip);

 private:
  Reply Clear(const uint8_t* report, Clock::time_point now);
  Reply Write(const uint8_t* report, Clock::time_point now);
  Reply Restart(const uint8_t* report);

  const DeviceSpec m_spec;
  const size_t m_blocks;
  std::vector<uint8_t> m_flash;
  std::vector<bool> m_written;
  bool m_cleared = false;
  bool m_complete = false;
  Clock::time_point m_busyUntil;
  int m_clearsRefused = 0;
  RefuseFault m_refuse;
  bool m_disconnected = false;
};

}  // namespace hidsim
