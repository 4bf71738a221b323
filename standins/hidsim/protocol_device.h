// What every simulated protocol device has in common: the bus hands it each feature
// report and acts on its reply (journal note, input reports for the host, a restart, a
// drop off the bus, a flash dump), and asks it for its programmed flash.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "scenario.h"

namespace hidsim {

using Clock = std::chrono::steady_clock;

// An input report the device sends on one of its interfaces, after a delay.
struct InputReport {
  size_t interface = 0;
  int delayMs = 0;
  std::vector<uint8_t> bytes;
};

// What the device did with one feature report.
struct Reply {
  enum class Move { none, restart, drop };
  Reply() = default;
  Reply(bool accepted, std::string note, Move move = Move::none, Mode to = Mode::normal)
      : accepted(accepted), note(std::move(note)), move(move), to(to) {}

  bool accepted = false;
  std::string note;  // for the journal
  Move move = Move::none;
  Mode to = Mode::normal;  // after a restart: the mode the device comes back in
  bool dumpFlash = false;  // the flash is final: write it out for the tests
  std::vector<InputReport> inputs;
};

Reply RefuseReply(const std::string& why);
std::string HexText(unsigned value);  // 0x%04x

// Counts the sends a scenario's refuse fault has refused so far, per block.
class RefuseFault {
 public:
  explicit RefuseFault(const std::map<int, int>& refuse) : m_refuse(refuse) {}
  // True when this send of the block is to be refused; why then names it.
  bool Refuses(int block, std::string* why);

 private:
  std::map<int, int> m_refuse;
  std::map<int, int> m_refused;
};

class ProtocolDevice {
 public:
  virtual ~ProtocolDevice() = default;
  // A feature report of the interface's length, report id first, on interface number
  // interface of the device's current mode.
  virtual Reply OnFeature(Mode mode, size_t interface, const uint8_t* report, size_t length, Clock::time_point now) = 0;
  // The flash as the tests compare it with the firmware.
  virtual std::vector<uint8_t> Programmed() const = 0;
  // The last transfer left an image that starts.
  virtual bool ImageValid() const = 0;
};

// The device side of the scenario's protocol; null for a device without one.
std::unique_ptr<ProtocolDevice> MakeProtocolDevice(const DeviceSpec& spec);

}  // namespace hidsim
