/*
 * Simulates the device end of the block protocol: OnFeature sorts reports by mode and command
 * byte, and in bootloader mode passes blocks to Block and restarts to Restart. Block 0 opens a
 * transfer and erases the flash, later blocks must follow one index at a time with block 0's
 * count, and the last block carries the 16-bit sum. Block runs every check before it changes the
 * transfer or the flash.
 */
#include "dfu_device.h"

#include <algorithm>
#include <cstdio>

namespace hidsim {
namespace {
constexpr uint8_t kReportId = 0x07;
constexpr uint8_t kRestart = 0x30;
constexpr uint8_t kSetDefault = 0x01;
constexpr uint8_t kBlock = 0x32;

Reply Refuse(const std::string& why) { return Reply{false, "refused: " + why}; }

std::string Hex(unsigned value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%04x", value);
  return text;
}
}  // namespace

DfuDevice::DfuDevice(const DeviceSpec& spec) : m_spec(spec), m_flash(spec.flash_size, 0xFF) {}

Reply DfuDevice::OnFeature(Mode mode, const uint8_t* report, size_t length, Clock::time_point now) {
  if (length < 2 || report[0] != kReportId) return Refuse("not report 7");
  if (mode == Mode::normal) {
    if (report[1] == kRestart) {
      // Entering the bootloader forgets any transfer, so the next block must be block 0; the flash
      // is kept.
      m_count = -1;
      m_expected = 0;
      return Reply{true, "enter bootloader", Reply::Move::restart, Mode::bootloader};
    }
    if (report[1] == kSetDefault && length >= 3 && report[2] == 0xFF) return Reply{true, "set default"};
    return Refuse("command " + Hex(report[1]) + " unknown in normal mode");
  }
  // Restart is taken before the length check, so a short report will do; blocks need all 2056
  // bytes.
  if (report[1] == kRestart) return Restart();
  if (report[1] != kBlock) return Refuse("command " + Hex(report[1]) + " unknown in bootloader mode");
  if (length < kDfuReportLength) return Refuse("block report of " + std::to_string(length) + " bytes");
  return Block(report, now);
}

// A refuse count of 2 refuses the first two sends of that block and takes the third; kAlways
// refuses every send.
bool DfuDevice::FaultRefuses(int index, std::string* why) {
  auto fault = m_spec.faults.refuse.find(index);
  if (fault == m_spec.faults.refuse.end()) return false;
  int& refused = m_refused[index];
  if (fault->second != kAlways && refused >= fault->second) return false;
  ++refused;
  *why = "block " + std::to_string(index) + " (fault, send " + std::to_string(refused) + ")";
  return true;
}

Reply DfuDevice::Block(const uint8_t* report, Clock::time_point now) {
  int index = report[2];
  int count = report[3];
  // The disconnect fault fires once, on the first send of that block, ahead of every other check.
  if (index == m_spec.faults.disconnect_block && !m_disconnected) {
    m_disconnected = true;
    Reply reply = Refuse("block " + std::to_string(index) + ": the device drops off the bus");
    reply.move = Reply::Move::drop;
    return reply;
  }
  std::string why;
  if (FaultRefuses(index, &why)) return Refuse(why);
  // With write_ms 20, a block that comes 12 ms after the last accepted write is refused as busy.
  if (m_wrote && now - m_lastWrite < std::chrono::milliseconds(m_spec.write_ms)) {
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(now - m_lastWrite).count();
    return Refuse("busy: block " + std::to_string(index) + " came " + std::to_string(ms) + " ms after the last write");
  }
  if (index != 0) {
    if (m_count < 0) return Refuse("block " + std::to_string(index) + " before block 0");
    if (count != m_count) return Refuse("block count " + std::to_string(count) + ", block 0 said " + std::to_string(m_count));
    if (index != m_expected) {
      return Refuse("block " + std::to_string(index) + " out of order, expected " + std::to_string(m_expected));
    }
  }
  // The count byte is the index of the last block: count 3 means blocks 0..3, and count 0 makes
  // block 0 the last.
  if (index > count) return Refuse("block " + std::to_string(index) + " beyond the count " + std::to_string(count));
  if (report[6] || report[7]) return Refuse("bytes 6 and 7 not zero");
  bool last = index == count;
  if (!last && (report[4] || report[5])) return Refuse("sum bytes in block " + std::to_string(index) + ", not the last");
  size_t offset = static_cast<size_t>(index) * kDfuBlockSize;
  if (offset + kDfuBlockSize > m_flash.size()) return Refuse("block " + std::to_string(index) + " beyond the flash");

  // A running total over all data bytes since block 0, of which only the low 16 bits are compared:
  // a total of 0x1A2B3 matches sum bytes A2 B3.
  uint32_t sum = index == 0 ? 0 : m_sum;
  const uint8_t* data = report + 8;
  for (size_t i = 0; i < kDfuBlockSize; ++i) sum += data[i];
  if (last) {
    unsigned sent = static_cast<unsigned>(report[4]) << 8 | report[5];
    if ((sum & 0xFFFF) != sent) return Refuse("sum " + Hex(sent) + ", the flash holds " + Hex(sum & 0xFFFF));
  }
  // Block 0 erases only after passing every check, so a refused block 0 keeps the old image.
  if (index == 0) {
    std::fill(m_flash.begin(), m_flash.end(), 0xFF);
    m_programmedBlocks = 0;
    m_count = count;
    m_complete = false;
  }
  std::copy(data, data + kDfuBlockSize, m_flash.begin() + static_cast<std::ptrdiff_t>(offset));
  m_sum = sum;
  m_expected = index + 1;
  // Blocks come strictly in order, so index + 1 is the block count that Programmed returns: after
  // blocks 0..2, 6144 bytes.
  m_programmedBlocks = static_cast<size_t>(index) + 1;
  m_complete = last;
  m_wrote = true;
  m_lastWrite = now;
  return Reply{true, "block " + std::to_string(index) + "/" + std::to_string(count) + " written" +
                         (last ? ", sum " + Hex(sum & 0xFFFF) + " checked" : "")};
}

Reply DfuDevice::Restart() {
  // Starts the new image only when the last transfer ended with a matching sum and no fault holds
  // the device in the bootloader.
  bool starts = m_complete && !m_spec.faults.boots_to_bootloader;
  Reply reply{true, starts ? "restart into the new image" : "restart, no image to start"};
  reply.move = Reply::Move::restart;
  reply.to = starts ? Mode::normal : Mode::bootloader;
  m_count = -1;  // a restart forgets the transfer; the flash keeps what was written
  m_expected = 0;
  return reply;
}

std::vector<uint8_t> DfuDevice::Programmed() const {
  return std::vector<uint8_t>(m_flash.begin(),
                              m_flash.begin() + static_cast<std::ptrdiff_t>(m_programmedBlocks * kDfuBlockSize));
}

}  // namespace hidsim
