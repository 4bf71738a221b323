// The device side of the MERROW block protocol. The command interface (the one with a
// feature report) takes 970-byte reports: 07 B0 asks for the status, 07 F6 00 01 opens the
// flash, 07 F6 00 03 writes a block (size, offset, data, XOR; nothing after the XOR byte)
// at the next offset, 07 F6 00 04 closes the flash and restarts the device. Every command
// is answered on the status interface (the one with an input report): byte 10 the version
// byte, byte 11 the status (1 ready for the next command, 3 image taken and restarting,
// 0 the firmware runs), bytes 12..15 the bytes taken so far. A block sent again after it
// was taken is acknowledged again; anything else out of order is refused.
#pragma once

#include "protocol_device.h"

namespace hidsim {

constexpr size_t kMerrowReportLength = 970;
constexpr size_t kMerrowInputLength = 31;

class MerrowDevice : public ProtocolDevice {
 public:
  explicit MerrowDevice(const DeviceSpec& spec);

  Reply OnFeature(Mode mode, size_t interface, const uint8_t* report, size_t length, Clock::time_point now) override;
  std::vector<uint8_t> Programmed() const override;
  bool ImageValid() const override { return m_valid; }

  // The version byte of a HID version number: 0x1023 gives 23, below 0x1000 none (0).
  static uint8_t VersionByte(uint16_t version);

 private:
  Reply Start();
  Reply Block(const uint8_t* report, Clock::time_point now);
  Reply End(Clock::time_point now);
  Reply Query(Clock::time_point now);
  InputReport Status(uint8_t status, int delayMs = 0) const;

  const DeviceSpec m_spec;
  size_t m_statusInterface = 0;
  std::vector<uint8_t> m_flash;
  bool m_open = false;        // between start and end
  uint32_t m_taken = 0;       // bytes written since the start
  uint32_t m_lastOffset = 0;  // where the last block went
  uint32_t m_block = 0;       // blocks taken since the start
  uint8_t m_version;
  bool m_valid = false;
  Clock::time_point m_silentUntil;  // an in-place restart answers nothing until then
  RefuseFault m_refuse;
  std::map<int, int> m_ackLate;
  bool m_disconnected = false;
};

}  // namespace hidsim
