/*
 * Shared pieces of the simulated protocol devices: the refusal note and hex text they put in the
 * journal, per-block refusal counting, and the factory that picks the device class for a
 * scenario's protocol.
 */
#include "protocol_device.h"

#include <cstdio>

#include "dfu_device.h"
#include "lpc_device.h"
#include "merrow_device.h"

namespace hidsim {

Reply RefuseReply(const std::string& why) { return Reply{false, "refused: " + why}; }

std::string HexText(unsigned value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%04x", value);
  return text;
}

// With refuse = 3 2 the first two sends of block 3 are refused (notes "send 1", "send 2") and
// later sends pass; kAlways refuses every send. Blocks without an entry are never refused.
bool RefuseFault::Refuses(int block, std::string* why) {
  auto fault = m_refuse.find(block);
  if (fault == m_refuse.end()) return false;
  int& refused = m_refused[block];
  if (fault->second != kAlways && refused >= fault->second) return false;
  ++refused;
  *why = "block " + std::to_string(block) + " (fault, send " + std::to_string(refused) + ")";
  return true;
}

// Returns null for Protocol::none, so the bus refuses every feature report for such a device.
std::unique_ptr<ProtocolDevice> MakeProtocolDevice(const DeviceSpec& spec) {
  switch (spec.protocol) {
    case Protocol::dfu:
      return std::make_unique<DfuDevice>(spec);
    case Protocol::merrow:
      return std::make_unique<MerrowDevice>(spec);
    case Protocol::lpc11uxx:
      return std::make_unique<LpcDevice>(spec);
    case Protocol::none:
      break;
  }
  return nullptr;
}

}  // namespace hidsim
