// The simulated HID bus: the devices of a scenario, each presenting the interfaces of its
// current mode, with open handles, validated feature reports and blocking input reads.
// A device that restarts leaves the bus and arrives again in its new mode on the bus's
// own timeline thread, which tells a listener about each removal and arrival by the
// device's USB interface path. Every call is thread-safe; the listener is called on the
// timeline thread with no lock held.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "protocol_device.h"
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

constexpr int kInstallPending = 0x102;  // what the install wait returns while one is pending

class Bus {
 public:
  // arrived: true for an arrival, false for a removal; path: "\\?\USB#VID_vvvv&PID_pppp#...".
  using Listener = std::function<void(bool arrived, const std::string& usbPath)>;

  Bus() = default;
  Bus(const Bus&) = delete;
  Bus& operator=(const Bus&) = delete;
  ~Bus();

  // Replaces every device by those of the scenario; open handles stop working and
  // pending arrivals and removals are dropped.
  void Load(const Scenario& scenario);
  void SetListener(Listener listener);
  // Where the journal ("hidsim.log", one timed line per event) and the flash images of
  // restarted devices ("hidsim-<name>.flash") are written, in UTF-8; empty: nowhere.
  void SetOutputFolder(const std::string& folder);

  // The interfaces of every attached device in its current mode, in bus order.
  std::vector<InterfaceInfo> Interfaces() const;

  // A handle (never 0) to the interface with this path; 0 when there is none.
  uint32_t Open(const std::string& path);
  // Closes a handle; a read waiting on it returns -1.
  void Close(uint32_t handle);
  // The interface behind an open handle; false when the handle is closed or stale.
  bool Describe(uint32_t handle, InterfaceInfo* info) const;

  // Hands a feature report (report id first) to the device as the HID stack does: a report
  // longer than the interface's feature report length is cut to that length (noted in the
  // journal) and the device judges what is left. Refused (and noted in the journal) when
  // the handle is not open, the report is shorter than that length, its report id is 0,
  // or the device does not take it.
  bool SetFeature(uint32_t handle, const uint8_t* report, size_t length);

  // Waits for the next input report of the interface: its length (at most length bytes
  // copied), 0 when none came within timeoutMs (negative: wait without limit), -1 when
  // the handle is closed, stale or the read was cancelled, and at once (noted in the
  // journal) when length is shorter than the interface's input report.
  int ReadInput(uint32_t handle, uint8_t* buffer, size_t length, int timeoutMs);
  // The device sends an input report on one of its interfaces: every open handle of that
  // interface receives it.
  void SendInput(const std::string& device, size_t interface, const std::vector<uint8_t>& report);
  // Ends a read waiting on the handle with -1.
  void CancelRead(uint32_t handle);

  // Waits up to timeoutMs until no device's driver installation is pending: 0 when none
  // is, kInstallPending when one still is.
  int WaitNoPendingInstall(int timeoutMs);

  // The programmed flash of a protocol device, by name; empty for others.
  std::vector<uint8_t> Flash(const std::string& device) const;

  // What the bus saw, one line per event, for tests.
  std::vector<std::string> Journal() const;

 private:
  struct Device {
    DeviceSpec spec;
    int generation = 0;  // changes when the device leaves or arrives
    bool attached = true;
    bool replugging = false;  // left by itself; arrives with the replug version
    std::unique_ptr<ProtocolDevice> protocol;
    Clock::time_point installUntil;
  };
  struct OpenInterface {
    size_t device;
    int generation;
    size_t interface;
    std::deque<std::vector<uint8_t>> input;
    bool cancelled = false;
  };
  struct Event {
    Clock::time_point due;
    int load;  // events of an earlier scenario are dropped
    size_t device;
    enum class Kind { leave, arrive, input } kind;
    Mode mode;
    InputReport input;  // Kind::input
  };

  std::string PathOf(size_t device, size_t interface) const;
  std::string UsbPathOf(size_t device) const;
  InterfaceInfo InfoOf(size_t device, size_t interface) const;
  OpenInterface* Find(uint32_t handle);
  const OpenInterface* Find(uint32_t handle) const;
  void Note(const std::string& line);
  void Schedule(int delayMs, size_t device, Event::Kind kind, Mode mode, InputReport input = {});
  void Deliver(size_t device, const InputReport& input);
  void Apply(const Reply& reply, size_t device);
  void Leave(size_t device);
  void Arrive(size_t device, Mode mode);
  void DumpFlash(size_t device);
  void Timeline();

  mutable std::mutex m_lock;
  std::condition_variable m_changed;
  std::vector<Device> m_devices;
  std::map<uint32_t, OpenInterface> m_open;
  uint32_t m_nextHandle = 1;
  int m_loads = 0;
  Clock::time_point m_start = Clock::now();
  std::vector<std::string> m_journal;
  std::string m_folder;

  Listener m_listener;
  std::vector<Event> m_events;
  std::deque<std::pair<bool, std::string>> m_notices;  // waiting for the listener
  std::condition_variable m_timelineWake;
  std::thread m_timeline;
  bool m_stopping = false;
};

// The process's one bus (Pellworth-sim.exe and the simulated hidapi use it). It is never
// destroyed, so its timeline thread may still run while the process ends.
Bus& SharedBus();

}  // namespace hidsim
