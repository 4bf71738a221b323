/*
 * Simulates a device that takes its image through feature reports and answers with status input
 * reports on another interface. OnFeature checks each 970-byte report and dispatches query, start,
 * block and end. Its answers are Status reports that carry the version byte, a status and the
 * bytes taken so far. Start erases the flash, and Block appends data at the expected offset or
 * accepts an exact repeat of the last block. End closes the flash and either restarts the device
 * or keeps it silent for return_ms.
 */
#include "merrow_device.h"

#include <algorithm>
#include <cstring>

namespace hidsim {
namespace {
constexpr uint8_t kReportId = 0x07;
constexpr uint8_t kFlash = 0xF6;
constexpr uint8_t kQuery = 0xB0;
constexpr uint8_t kReady = 1;
constexpr uint8_t kDone = 3;
constexpr uint8_t kRunning = 0;
constexpr size_t kMaxData = 128;
constexpr size_t kDataAt = 9;

// Little-endian: bytes 00 01 00 00 give 256.
uint32_t Get32(const uint8_t* at) {
  return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 | static_cast<uint32_t>(at[2]) << 16 |
         static_cast<uint32_t>(at[3]) << 24;
}

bool ZeroFrom(const uint8_t* report, size_t from) {
  return std::all_of(report + from, report + kMerrowReportLength, [](uint8_t b) { return b == 0; });
}
}  // namespace

// Reads the low three hex digits as decimal digits, capped at 255: 0x1234 gives 234, and 0x1990
// gives 990 and so 255. A version below 0x1000 gives 0.
uint8_t MerrowDevice::VersionByte(uint16_t version) {
  if (version < 0x1000) return 0;
  unsigned value = 0;
  for (int shift = 8; shift >= 0; shift -= 4) value = value * 10 + ((version >> shift) & 0xF);
  return static_cast<uint8_t>(std::min(value, 255u));
}

MerrowDevice::MerrowDevice(const DeviceSpec& spec)
    : m_spec(spec),
      m_flash(spec.flash_size, 0xFF),
      m_version(VersionByte(spec.version)),
      m_refuse(spec.faults.refuse),
      m_ackLate(spec.faults.ack_late) {
  // Status goes out on the first normal-mode interface that has input reports.
  const std::vector<InterfaceSpec>& interfaces = spec.normal.interfaces;
  for (size_t i = 0; i < interfaces.size(); ++i) {
    if (interfaces[i].input_length) {
      m_statusInterface = i;
      break;
    }
  }
}

InputReport MerrowDevice::Status(uint8_t status, int delayMs) const {
  // Byte 10 holds the version, byte 11 the status, and bytes 12..15 the bytes taken,
  // little-endian: 300 taken gives 2C 01 00 00.
  InputReport input{m_statusInterface, delayMs, std::vector<uint8_t>(kMerrowInputLength, 0)};
  input.bytes[0] = kReportId;
  input.bytes[10] = m_version;
  input.bytes[11] = status;
  for (int i = 0; i < 4; ++i) input.bytes[12 + static_cast<size_t>(i)] = static_cast<uint8_t>(m_taken >> (8 * i));
  return input;
}

Reply MerrowDevice::OnFeature(Mode, size_t interface, const uint8_t* report, size_t length, Clock::time_point now) {
  if (interface == m_statusInterface) return RefuseReply("a feature report on the status interface");
  if (length < kMerrowReportLength) return RefuseReply(std::to_string(length) + " bytes, not 970");
  if (report[0] != kReportId) return RefuseReply("not report 7");
  if (report[1] == kQuery) return Query(now);
  if (report[1] != kFlash || report[2] != 0) return RefuseReply("command " + HexText(report[1]) + " unknown");
  switch (report[3]) {
    case 0x01:
      if (!ZeroFrom(report, 4)) return RefuseReply("start report with bytes after its command");
      return Start();
    case 0x03:
      return Block(report, now);
    case 0x04:
      return End(now);
    default:
      return RefuseReply("flash command " + HexText(report[3]) + " unknown");
  }
}

Reply MerrowDevice::Query(Clock::time_point now) {
  // Within return_ms of an in-place restart, a query is accepted but gets no status.
  if (now < m_silentUntil) return Reply{true, "query unanswered: restarting"};
  Reply reply{true, "query answered"};
  reply.inputs.push_back(Status(m_open ? kReady : kRunning));
  return reply;
}

Reply MerrowDevice::Start() {
  Reply reply{true, "flash opened"};
  // A start_status fault answers with that status and neither opens nor erases the flash.
  if (m_spec.faults.start_status >= 0) {
    reply.note = "start answered with status " + std::to_string(m_spec.faults.start_status) + " (fault)";
    reply.inputs.push_back(Status(static_cast<uint8_t>(m_spec.faults.start_status)));
    return reply;
  }
  m_open = true;
  m_taken = 0;
  m_lastOffset = 0;
  m_block = 0;
  m_valid = false;
  std::fill(m_flash.begin(), m_flash.end(), 0xFF);
  reply.inputs.push_back(Status(kReady));
  return reply;
}

Reply MerrowDevice::Block(const uint8_t* report, Clock::time_point) {
  if (!m_open) return RefuseReply("block before the start");
  size_t n = report[4];
  uint32_t offset = Get32(report + 5);
  std::string name = "block at " + std::to_string(offset);
  if (n > kMaxData) return RefuseReply(name + ": " + std::to_string(n) + " data bytes");
  const uint8_t* data = report + kDataAt;
  uint8_t x = 0;
  for (size_t i = 0; i < n; ++i) x ^= data[i];
  // The byte after the data is the XOR of the data bytes: data 01 02 03 needs 00.
  if (report[kDataAt + n] != x) return RefuseReply(name + ": XOR " + HexText(report[kDataAt + n]) + ", data gives " + HexText(x));
  if (!ZeroFrom(report, kDataAt + n + 1)) return RefuseReply(name + ": bytes after the XOR");
  // An exact repeat of the last block, with the same offset, length and data, is acknowledged
  // again without a write, so a resend after a lost acknowledgement succeeds.
  bool again = m_block > 0 && offset == m_lastOffset && offset + n == m_taken &&
               std::equal(data, data + n, m_flash.begin() + static_cast<std::ptrdiff_t>(offset));
  // Otherwise a block must start where the last one ended: after two 128-byte blocks, at offset
  // 256.
  if (!again && offset != m_taken) return RefuseReply(name + ": expected offset " + std::to_string(m_taken));
  if (offset + n > m_flash.size()) return RefuseReply(name + ": beyond the flash");

  // For the faults, a repeat counts as the block it repeats.
  int index = static_cast<int>(again ? m_block - 1 : m_block);
  if (index == m_spec.faults.disconnect_block && !m_disconnected) {
    m_disconnected = true;
    Reply reply = RefuseReply("block " + std::to_string(index) + ": the device drops off the bus");
    reply.move = Reply::Move::drop;
    return reply;
  }
  std::string why;
  // A refuse fault accepts the report but sends no status, so the sender sees a missing
  // acknowledgement.
  if (m_refuse.Refuses(index, &why)) return Reply{true, "ignored: " + why};
  if (!again) {
    std::copy(data, data + n, m_flash.begin() + static_cast<std::ptrdiff_t>(offset));
    m_lastOffset = offset;
    m_taken = offset + static_cast<uint32_t>(n);
    ++m_block;
  }
  Reply reply{true, "block " + std::to_string(index) + " (" + std::to_string(n) + " bytes at " + std::to_string(offset) +
                        ")" + (again ? " acknowledged again" : " written")};
  int delay = 0;
  // An ack_late fault gives one acknowledgement of its block a delay and is then removed, so a
  // resend is answered at once.
  auto late = m_ackLate.find(index);
  if (late != m_ackLate.end()) {
    delay = late->second;
    m_ackLate.erase(late);
    reply.note += ", acknowledged after " + std::to_string(delay) + " ms (fault)";
  }
  reply.inputs.push_back(Status(kReady, delay));
  return reply;
}

Reply MerrowDevice::End(Clock::time_point now) {
  if (!m_open) return RefuseReply("end before the start");
  m_open = false;
  // Any byte taken makes the image valid; nothing checks a sum over the whole image.
  m_valid = m_taken > 0;
  bool starts = m_valid && !m_spec.faults.boots_to_bootloader;
  Reply reply{true, "flash closed with " + std::to_string(m_taken) + " bytes"};
  reply.dumpFlash = true;
  if (starts && m_spec.new_version) m_version = VersionByte(m_spec.new_version);
  // In place, the device sends no done status and stays in its mode; otherwise it answers done and
  // restarts into normal mode.
  if (m_spec.restart_in_place) {
    m_silentUntil = now + std::chrono::milliseconds(m_spec.return_ms);
    reply.note += ", restarting in place";
    return reply;
  }
  reply.inputs.push_back(Status(kDone));
  reply.move = Reply::Move::restart;
  reply.to = Mode::normal;
  reply.note += ", restarting";
  return reply;
}

std::vector<uint8_t> MerrowDevice::Programmed() const {
  // The bytes taken since the last start, from offset 0.
  return std::vector<uint8_t>(m_flash.begin(), m_flash.begin() + static_cast<std::ptrdiff_t>(m_taken));
}

}  // namespace hidsim
