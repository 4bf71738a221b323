/*
 * Simulates the LPC bootloader's device end: in bootloader mode, OnFeature passes full 264-byte
 * reports to Clear, Write or Restart by their command byte. Clear erases the flash and allows
 * writes. Write takes each block once, in any order, and marks the image complete when all blocks
 * are written. Both open a busy window in which writes are refused.
 */
#include "lpc_device.h"

#include <algorithm>

namespace hidsim {
namespace {
constexpr uint8_t kReportId = 0x07;
constexpr uint8_t kRestart = 0x30;
constexpr uint8_t kSetDefault = 0x01;
constexpr uint8_t kClear = 0x32;
constexpr uint8_t kWrite = 0x34;
constexpr size_t kDataAt = 8;

bool ZeroRange(const uint8_t* report, size_t from, size_t to) {
  return std::all_of(report + from, report + to, [](uint8_t b) { return b == 0; });
}
}  // namespace

// An unknown name gets 0xE0 blocks; the flash is the block count times 256 bytes, so 0x60 blocks
// give 24576 bytes.
size_t LpcDevice::BlocksOf(const std::string& chip) {
  if (chip == "11U14") return 0x60;
  if (chip == "11U35_28K") return 0x70;
  if (chip == "11U36") return 0x160;
  return 0xE0;
}

// m_blocks is declared before m_flash and m_written, so it is set before they are sized from it.
LpcDevice::LpcDevice(const DeviceSpec& spec)
    : m_spec(spec),
      m_blocks(BlocksOf(spec.chip)),
      m_flash(m_blocks * kLpcBlockSize, 0xFF),
      m_written(m_blocks, false),
      m_refuse(spec.faults.refuse) {}

Reply LpcDevice::OnFeature(Mode mode, size_t, const uint8_t* report, size_t length, Clock::time_point now) {
  if (length < 2 || report[0] != kReportId) return RefuseReply("not report 7");
  if (mode == Mode::normal) {
    if (report[1] == kRestart) return Reply{true, "enter bootloader", Reply::Move::restart, Mode::bootloader};
    if (report[1] == kSetDefault && length >= 3 && report[2] == 0xFF) return Reply{true, "set default"};
    return RefuseReply("command " + HexText(report[1]) + " unknown in normal mode");
  }
  // Every bootloader report, restart included, must have all 264 bytes before its command byte is
  // read.
  if (length < kLpcReportLength) return RefuseReply(std::to_string(length) + " bytes, not 264");
  switch (report[1]) {
    case kClear:
      return Clear(report, now);
    case kWrite:
      return Write(report, now);
    case kRestart:
      return Restart(report);
    default:
      return RefuseReply("command " + HexText(report[1]) + " unknown in bootloader mode");
  }
}

Reply LpcDevice::Clear(const uint8_t* report, Clock::time_point now) {
  if (!ZeroRange(report, 2, kLpcReportLength)) return RefuseReply("clear report with bytes after its command");
  int refuse = m_spec.faults.refuse_clear;
  // With refuse_clear 1, the first clear is refused and the second erases; kAlways refuses them
  // all.
  if (refuse == kAlways || m_clearsRefused < refuse) {
    ++m_clearsRefused;
    return RefuseReply("clear (fault, send " + std::to_string(m_clearsRefused) + ")");
  }
  std::fill(m_flash.begin(), m_flash.end(), 0xFF);
  std::fill(m_written.begin(), m_written.end(), false);
  m_cleared = true;
  m_complete = false;
  m_busyUntil = now + std::chrono::milliseconds(m_spec.erase_ms);
  return Reply{true, "flash cleared (" + std::to_string(m_blocks) + " blocks)"};
}

Reply LpcDevice::Write(const uint8_t* report, Clock::time_point now) {
  bool wide = m_spec.chip == "11U36";
  // The 11U36 has more than 256 blocks, so its index takes bytes 2 and 3, high byte first: 01 20
  // is block 288.
  size_t index = wide ? static_cast<size_t>(report[2]) << 8 | report[3] : report[2];
  std::string name = "block " + std::to_string(index);
  if (!wide && report[3] != 0) return RefuseReply(name + ": byte 3 not zero");
  if (!ZeroRange(report, 4, kDataAt)) return RefuseReply(name + ": bytes 4..7 not zero");
  if (index >= m_blocks) return RefuseReply(name + " beyond the " + std::to_string(m_blocks) + " blocks");
  if (!m_cleared) return RefuseReply(name + " before the flash was cleared");
  if (now < m_busyUntil) return RefuseReply(name + ": busy");
  if (m_written[index]) return RefuseReply(name + " written twice without a clear");
  // The faults apply only after the format, range, cleared, busy and written-twice checks, so they
  // count only sends that would otherwise be written.
  if (static_cast<int>(index) == m_spec.faults.disconnect_block && !m_disconnected) {
    m_disconnected = true;
    Reply reply = RefuseReply(name + ": the device drops off the bus");
    reply.move = Reply::Move::drop;
    return reply;
  }
  std::string why;
  if (m_refuse.Refuses(static_cast<int>(index), &why)) return RefuseReply(why);
  std::copy(report + kDataAt, report + kDataAt + kLpcBlockSize,
            m_flash.begin() + static_cast<std::ptrdiff_t>(index * kLpcBlockSize));
  m_written[index] = true;
  m_busyUntil = now + std::chrono::milliseconds(m_spec.write_ms);
  // The image is complete once each block has been written since the last clear.
  m_complete = std::all_of(m_written.begin(), m_written.end(), [](bool w) { return w; });
  return Reply{true, name + "/" + std::to_string(m_blocks) + " written"};
}

Reply LpcDevice::Restart(const uint8_t* report) {
  if (!ZeroRange(report, 2, kLpcReportLength)) return RefuseReply("restart report with bytes after its command");
  bool starts = m_complete && !m_spec.faults.boots_to_bootloader;
  Reply reply{true, starts ? "restart into the new image" : "restart, no image to start"};
  reply.move = Reply::Move::restart;
  reply.to = starts ? Mode::normal : Mode::bootloader;
  // The flash is dumped whenever it was cleared, complete or not; a restart keeps both the flash
  // and the written marks.
  reply.dumpFlash = m_cleared;
  return reply;
}

std::vector<uint8_t> LpcDevice::Programmed() const { return m_cleared ? m_flash : std::vector<uint8_t>{}; }

}  // namespace hidsim
