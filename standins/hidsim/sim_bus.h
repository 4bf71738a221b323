// The simulated HID bus: the devices of a scenario, each presenting the interfaces of its
// current mode, with open handles, validated feature reports and blocking input reads.
// Every call is thread-safe.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "scenario.h"

namespace hidsim {

// One interface as the system lists it.
struct InterfaceInfo {
  std::string path;
  uint16_t vendor_id = 0;
  uint16_t product_id = 0;
  uint16_t version = 0;
  int number = 0;  // interface number within the device
  InterfaceSpec spec;
};

class Bus {
 public:
  // Replaces every device by those of the scenario; open handles stop working.
  void Load(const Scenario& scenario);

  // The interfaces of every attached device in its current mode, in bus order.
  std::vector<InterfaceInfo> Interfaces() const;

  // A handle (never 0) to the interface with this path; 0 when there is none.
  uint32_t Open(const std::string& path);
  // Closes a handle; a read waiting on it returns -1.
  void Close(uint32_t handle);
  // The interface behind an open handle; false when the handle is closed or stale.
  bool Describe(uint32_t handle, InterfaceInfo* info) const;

  // Hands a feature report (report id first) to the device. Refused when the handle is
  // not open, the report is shorter than the interface's feature report or has report id
  // 0, or the device does not take it; a longer report is cut to the feature length.
  bool SetFeature(uint32_t handle, const uint8_t* report, size_t length);

  // Waits for the next input report of the interface: its length (at most length bytes
  // copied), 0 when none came within timeoutMs (negative: wait without limit), -1 when
  // the handle is closed or stale.
  int ReadInput(uint32_t handle, uint8_t* buffer, size_t length, int timeoutMs);

  // What the bus saw, one line per event, for tests.
  std::vector<std::string> Journal() const;

 private:
  struct Device {
    DeviceSpec spec;
    int generation = 0;  // changes when the device re-enumerates
  };
  struct OpenInterface {
    size_t device;
    int generation;
    size_t interface;
    std::deque<std::vector<uint8_t>> input;
  };

  std::string PathOf(size_t device, size_t interface) const;
  InterfaceInfo InfoOf(size_t device, size_t interface) const;
  OpenInterface* Find(uint32_t handle);
  const OpenInterface* Find(uint32_t handle) const;
  void Note(const std::string& line) { m_journal.push_back(line); }

  mutable std::mutex m_lock;
  std::condition_variable m_changed;
  std::vector<Device> m_devices;
  std::map<uint32_t, OpenInterface> m_open;
  uint32_t m_nextHandle = 1;
  int m_loads = 0;
  std::vector<std::string> m_journal;
};

// The process's one bus (Pellworth-sim.exe and the simulated hidapi use it).
Bus& SharedBus();

}  // namespace hidsim
