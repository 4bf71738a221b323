/*
 * Simulates one HID bus shared by the process. A scenario load creates the devices; callers list,
 * open and address interfaces by path and handle; feature reports go to each device's protocol
 * object, whose reply becomes input reports, flash dumps and timed leaves and arrivals. Timed work
 * is kept in an event list run by a background thread started on first use, which also passes
 * arrival and removal notices to the listener. All state sits behind m_lock. m_changed wakes
 * blocked readers and install waiters, and m_timelineWake wakes the timeline thread.
 */
#include "sim_bus.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "utf8_file.h"

namespace hidsim {
namespace {
constexpr char kUsbInterfaceClass[] = "{a5dcbf10-6530-11d2-901f-00c04fb951ed}";

const char* ModeName(Mode mode) { return mode == Mode::normal ? "normal" : "bootloader"; }
}  // namespace

// Allocated once and never deleted, so the destructor never runs for the shared bus at process
// exit.
Bus& SharedBus() {
  static Bus* bus = new Bus;
  return *bus;
}

// Setting m_stopping under the lock lets the timeline thread see it at its next check; the notify
// wakes it from either wait, and the join waits for its current pass to end.
Bus::~Bus() {
  {
    std::lock_guard<std::mutex> lock(m_lock);
    m_stopping = true;
  }
  m_timelineWake.notify_all();
  if (m_timeline.joinable()) m_timeline.join();
}

void Bus::Load(const Scenario& scenario) {
  std::lock_guard<std::mutex> lock(m_lock);
  m_devices.clear();
  for (const DeviceSpec& spec : scenario.devices) {
    m_devices.push_back(Device{spec, 0, true, false, nullptr, Clock::time_point{}});
  }
  for (Device& device : m_devices) device.protocol = MakeProtocolDevice(device.spec);
  m_open.clear();
  m_events.clear();
  m_notices.clear();
  // Paths carry the load number, so a path listed before this load no longer opens, and queued
  // events carry it so Timeline can drop those of an earlier load.
  ++m_loads;
  // Log lines are timed from here; the in-memory journal keeps its lines across loads.
  m_start = Clock::now();
  Note("load " + std::to_string(m_devices.size()) + " device(s)");
  for (size_t d = 0; d < m_devices.size(); ++d) {
    const DeviceSpec& spec = m_devices[d].spec;
    // With replug = 2500 and return_ms 700 the device leaves at 2500 ms and arrives at 3200 ms in
    // its starting mode; the replugging flag makes Arrive apply the replug version.
    if (spec.faults.replug_ms == kNever) continue;
    m_devices[d].replugging = true;
    Schedule(spec.faults.replug_ms, d, Event::Kind::leave, spec.mode);
    Schedule(spec.faults.replug_ms + spec.return_ms, d, Event::Kind::arrive, spec.mode);
  }
  m_changed.notify_all();
}

void Bus::SetListener(Listener listener) {
  std::lock_guard<std::mutex> lock(m_lock);
  m_listener = std::move(listener);
}

void Bus::SetOutputFolder(const std::string& folder) {
  std::lock_guard<std::mutex> lock(m_lock);
  m_folder = folder;
}

// Every line goes to the journal; with a folder set it is also appended to hidsim.log. The folder
// is joined without a separator, so it must end in one.
void Bus::Note(const std::string& line) {
  m_journal.push_back(line);
  if (m_folder.empty()) return;
  FILE* file = standins::OpenUtf8File(m_folder + "hidsim.log", "ab");
  if (!file) return;
  auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - m_start).count();
  std::fprintf(file, "%7lld ms  %s\n", static_cast<long long>(ms), line.c_str());
  std::fclose(file);
}

// Vendor id 0x1209, product id 0x000A, interface 0 give "vid_1209&pid_000a&mi_00". The load
// number, device index and generation are part of the path, so any leave or arrival makes earlier
// paths stale.
std::string Bus::PathOf(size_t device, size_t interface) const {
  const Device& d = m_devices[device];
  const Identity& id = d.spec.Current();
  char path[160];
  std::snprintf(path, sizeof path,
                "\\\\?\\hid#vid_%04x&pid_%04x&mi_%02zu#hidsim&%d&%zu&%d#{4d1e55b2-f16f-11cf-88cb-001111000030}",
                id.vendor_id, id.product_id, interface, m_loads, device, d.generation);
  return path;
}

// The path of the device's USB interface as the system announces it.
std::string Bus::UsbPathOf(size_t device) const {
  // Has no generation, so a device's leave and later arrival are announced with the same path
  // while its ids stay the same.
  const Identity& id = m_devices[device].spec.Current();
  char path[128];
  std::snprintf(path, sizeof path, "\\\\?\\USB#VID_%04X&PID_%04X#SIM%04zu#%s", id.vendor_id, id.product_id, device,
                kUsbInterfaceClass);
  return path;
}

InterfaceInfo Bus::InfoOf(size_t device, size_t interface) const {
  const DeviceSpec& spec = m_devices[device].spec;
  const Identity& id = spec.Current();
  InterfaceInfo info;
  info.path = PathOf(device, interface);
  info.vendor_id = id.vendor_id;
  info.product_id = id.product_id;
  // The current version, which Arrive may have changed to new_version or replug_version.
  info.version = spec.version;
  info.number = static_cast<int>(interface);
  info.spec = id.interfaces[interface];
  return info;
}

std::vector<InterfaceInfo> Bus::Interfaces() const {
  std::lock_guard<std::mutex> lock(m_lock);
  std::vector<InterfaceInfo> list;
  for (size_t d = 0; d < m_devices.size(); ++d) {
    // Detached devices list nothing; an attached one lists the interfaces of its current mode.
    if (!m_devices[d].attached) continue;
    for (size_t i = 0; i < m_devices[d].spec.Current().interfaces.size(); ++i) list.push_back(InfoOf(d, i));
  }
  return list;
}

uint32_t Bus::Open(const std::string& path) {
  std::lock_guard<std::mutex> lock(m_lock);
  for (size_t d = 0; d < m_devices.size(); ++d) {
    if (!m_devices[d].attached) continue;
    for (size_t i = 0; i < m_devices[d].spec.Current().interfaces.size(); ++i) {
      // The path must match exactly, load and generation included, so a path listed before the
      // device left or came back is refused and 0 returned.
      if (PathOf(d, i) != path) continue;
      uint32_t handle = m_nextHandle++;
      // The handle keeps the generation it was opened in, which Find checks on each use.
      m_open[handle] = OpenInterface{d, m_devices[d].generation, i, {}};
      Note("open " + path);
      return handle;
    }
  }
  Note("open refused " + path);
  return 0;
}

void Bus::Close(uint32_t handle) {
  std::lock_guard<std::mutex> lock(m_lock);
  // Waking m_changed lets a read blocked on this handle see it gone and return -1.
  if (m_open.erase(handle)) m_changed.notify_all();
}

// Null when the handle is unknown, its device index is past the list, the device is detached, or
// the device has left and arrived since the open (generation changed). A handle never survives a
// re-enumeration.
Bus::OpenInterface* Bus::Find(uint32_t handle) {
  auto it = m_open.find(handle);
  if (it == m_open.end() || m_devices.size() <= it->second.device) return nullptr;
  const Device& device = m_devices[it->second.device];
  return device.attached && device.generation == it->second.generation ? &it->second : nullptr;
}

const Bus::OpenInterface* Bus::Find(uint32_t handle) const { return const_cast<Bus*>(this)->Find(handle); }

bool Bus::Describe(uint32_t handle, InterfaceInfo* info) const {
  std::lock_guard<std::mutex> lock(m_lock);
  const OpenInterface* open = Find(handle);
  if (!open) return false;
  *info = InfoOf(open->device, open->interface);
  return true;
}

bool Bus::SetFeature(uint32_t handle, const uint8_t* report, size_t length) {
  int answerMs = 0;
  {
    std::lock_guard<std::mutex> lock(m_lock);
    // The answer delay is read under the lock but slept without it, so the timeline and other
    // callers keep running meanwhile.
    if (const OpenInterface* open = Find(handle)) answerMs = m_devices[open->device].spec.faults.answer_ms;
  }
  // A slow device: the report takes this long, and the device may leave meanwhile.
  if (answerMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(answerMs));

  std::lock_guard<std::mutex> lock(m_lock);
  // Looked up again because the device may have left during the sleep.
  const OpenInterface* open = Find(handle);
  if (!open) {
    Note("feature refused: handle not open");
    return false;
  }
  size_t index = open->device;
  Device& device = m_devices[index];
  size_t expected = device.spec.Current().interfaces[open->interface].feature_length;
  std::string head = "feature " + device.spec.name + " #" + std::to_string(open->interface) + ": ";
  if (expected == 0) {
    Note(head + "refused: the interface has no feature report");
    return false;
  }
  // The HID stack refuses a report shorter than the interface's feature report and cuts a
  // longer one to that length, sending its head as if it were the whole report.
  if (length < expected) {
    Note(head + "refused: " + std::to_string(length) + " bytes, the report has " + std::to_string(expected));
    return false;
  }
  // With feature=65 and a 970-byte send, the journal notes "cut: 970 bytes to 65" and the device
  // sees the first 65 bytes.
  if (length > expected) Note(head + "cut: " + std::to_string(length) + " bytes to " + std::to_string(expected));
  if (report[0] == 0) {
    Note(head + "refused: report id 0");
    return false;
  }
  if (!device.protocol) {
    // Names the byte after the report id, or 0 for a one-byte report.
    Note(head + "refused: no protocol for command " + std::to_string(expected > 1 ? report[1] : 0));
    return false;
  }
  // The device gets expected as the length, never the caller's longer length.
  Reply reply = device.protocol->OnFeature(device.spec.mode, open->interface, report, expected, Clock::now());
  Note(head + reply.note);
  Apply(reply, index);
  // The reply is applied before returning, so an immediate input report is queued before the
  // caller can read.
  return reply.accepted;
}

void Bus::Apply(const Reply& reply, size_t index) {
  Device& device = m_devices[index];
  for (const InputReport& input : reply.inputs) {
    // Delayed reports go through the timeline; Deliver sends them only to handles still valid, so
    // a report due after the device left reaches no one.
    if (input.delayMs > 0) {
      Schedule(input.delayMs, index, Event::Kind::input, device.spec.mode, input);
    } else {
      Deliver(index, input);
    }
  }
  if (reply.dumpFlash) DumpFlash(index);
  if (reply.move == Reply::Move::restart) {
    // With leave_ms 100 and return_ms 700 the device leaves at 100 ms and arrives at 800 ms in
    // reply.to; a no_return fault for that mode schedules only the leave.
    Schedule(device.spec.leave_ms, index, Event::Kind::leave, device.spec.mode);
    if (device.spec.faults.no_return[static_cast<int>(reply.to)]) {
      Note(device.spec.name + " will not come back in " + ModeName(reply.to) + " mode");
    } else {
      Schedule(device.spec.leave_ms + device.spec.return_ms, index, Event::Kind::arrive, reply.to);
    }
  } else if (reply.move == Reply::Move::drop) {
    // A drop leaves at once and comes back in the same mode after disconnect_return_ms, or never.
    Leave(index);
    if (device.spec.faults.disconnect_return_ms != kNever) {
      Schedule(device.spec.faults.disconnect_return_ms, index, Event::Kind::arrive, device.spec.mode);
    }
  }
}

// Every open handle of the interface receives the report (while the device is attached).
void Bus::Deliver(size_t index, const InputReport& input) {
  for (auto& [handle, open] : m_open) {
    // Find excludes handles of a detached device or an older generation.
    if (open.device == index && open.interface == input.interface && Find(handle)) open.input.push_back(input.bytes);
  }
  m_changed.notify_all();
}

void Bus::Schedule(int delayMs, size_t device, Event::Kind kind, Mode mode, InputReport input) {
  // The event is stamped with the current load number so a later load discards it.
  m_events.push_back(
      Event{Clock::now() + std::chrono::milliseconds(delayMs), m_loads, device, kind, mode, std::move(input)});
  // The timeline thread starts with the first scheduled event; the notify makes it recompute the
  // earliest due time.
  if (!m_timeline.joinable()) m_timeline = std::thread(&Bus::Timeline, this);
  m_timelineWake.notify_all();
}

void Bus::Leave(size_t index) {
  Device& device = m_devices[index];
  // A second leave does nothing, so a drop and a scheduled leave don't double the notice.
  if (!device.attached) return;
  device.attached = false;
  // Bumping the generation ends every open handle; m_changed wakes their reads so they return -1.
  ++device.generation;
  Note(device.spec.name + " left the bus (" + ModeName(device.spec.mode) + " mode)");
  // false marks a removal for the listener.
  m_notices.emplace_back(false, UsbPathOf(index));
  m_changed.notify_all();  // reads on its interfaces end
  m_timelineWake.notify_all();
}

void Bus::Arrive(size_t index, Mode mode) {
  Device& device = m_devices[index];
  device.spec.mode = mode;
  // A normal-mode arrival with a valid image takes new_version, unless new_version is 0.
  if (mode == Mode::normal && device.protocol && device.protocol->ImageValid() && device.spec.new_version) {
    device.spec.version = device.spec.new_version;
  }
  // A replug arrival sets replug_version after that step, so it wins over new_version.
  if (device.replugging) {
    device.replugging = false;
    device.spec.version = device.spec.faults.replug_version;
  }
  device.attached = true;
  ++device.generation;
  int pending = device.spec.faults.install_pending_ms;
  // Pending 0 makes installUntil now, so installs are not pending; kNever makes it never end.
  device.installUntil = pending == kNever ? Clock::time_point::max() : Clock::now() + std::chrono::milliseconds(pending);
  char version[16];
  std::snprintf(version, sizeof version, "0x%04x", device.spec.version);
  Note(device.spec.name + " arrived in " + ModeName(mode) + " mode, version " + version);
  m_notices.emplace_back(true, UsbPathOf(index));
  m_changed.notify_all();
  m_timelineWake.notify_all();
}

void Bus::DumpFlash(size_t index) {
  const Device& device = m_devices[index];
  // Needs both an output folder and a protocol; the file hidsim-<name>.flash is rewritten on each
  // dump.
  if (m_folder.empty() || !device.protocol) return;
  std::vector<uint8_t> flash = device.protocol->Programmed();
  std::string path = m_folder + "hidsim-" + device.spec.name + ".flash";
  FILE* file = standins::OpenUtf8File(path, "wb");
  if (!file) return;
  std::fwrite(flash.data(), 1, flash.size(), file);
  std::fclose(file);
  Note(device.spec.name + " flash: " + std::to_string(flash.size()) + " bytes programmed");
}

// Runs due arrivals and removals and tells the listener about them, in order.
void Bus::Timeline() {
  std::unique_lock<std::mutex> lock(m_lock);
  while (!m_stopping) {
    Clock::time_point now = Clock::now();
    auto due = std::min_element(m_events.begin(), m_events.end(),
                                [](const Event& a, const Event& b) { return a.due < b.due; });
    // Runs the earliest due event, then rescans, so all due events run before any notice is passed
    // on.
    if (due != m_events.end() && due->due <= now) {
      Event event = *due;
      m_events.erase(due);
      // Events from an earlier load or for a device past the list are dropped.
      if (event.load == m_loads && event.device < m_devices.size()) {
        if (event.kind == Event::Kind::arrive) {
          Arrive(event.device, event.mode);
        } else if (event.kind == Event::Kind::leave) {
          Leave(event.device);
        } else {
          Deliver(event.device, event.input);
        }
      }
      continue;
    }
    if (!m_notices.empty()) {
      std::pair<bool, std::string> notice = m_notices.front();
      m_notices.pop_front();
      Listener listener = m_listener;
      // The lock is released around the call so a listener that calls back into the bus doesn't
      // deadlock on m_lock; the listener is copied first so SetListener may run meanwhile.
      lock.unlock();
      if (listener) listener(notice.first, notice.second);
      lock.lock();
      continue;
    }
    // With no events it waits for a notify; otherwise until the earliest due time or a notify,
    // whichever comes first.
    if (due == m_events.end()) {
      m_timelineWake.wait(lock);
    } else {
      m_timelineWake.wait_until(lock, due->due);
    }
  }
}

// Returns the bytes copied, 0 on timeout, or -1 for a short buffer, a closed or stale handle, or a
// cancel. A negative timeout waits without limit.
int Bus::ReadInput(uint32_t handle, uint8_t* buffer, size_t length, int timeoutMs) {
  std::unique_lock<std::mutex> lock(m_lock);
  if (const OpenInterface* open = Find(handle)) {
    // A read into a buffer shorter than the input report fails, as it does on the HID stack.
    const Device& device = m_devices[open->device];
    size_t report = device.spec.Current().interfaces[open->interface].input_length;
    // Checked only while the handle is valid; a stale one fails below with -1.
    if (length < report) {
      Note("read " + device.spec.name + " #" + std::to_string(open->interface) + ": refused: " +
           std::to_string(length) + " bytes, the input report has " + std::to_string(report));
      return -1;
    }
  }
  auto ready = [&] {
    const OpenInterface* open = Find(handle);
    return !open || open->cancelled || !open->input.empty();
  };
  if (timeoutMs < 0) {
    m_changed.wait(lock, ready);
  } else if (!m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready)) {
    return 0;
  }
  OpenInterface* open = Find(handle);
  if (!open) return -1;
  // The cancel flag is cleared so it ends only this one read.
  if (open->cancelled) {
    open->cancelled = false;
    return -1;
  }
  std::vector<uint8_t> report = std::move(open->input.front());
  open->input.pop_front();
  // The report is cut to the caller's buffer if longer.
  size_t n = std::min(length, report.size());
  std::memcpy(buffer, report.data(), n);
  return static_cast<int>(n);
}

// Goes to every device with that name; a detached device's handles fail Find, so nothing is
// delivered to them.
void Bus::SendInput(const std::string& device, size_t interface, const std::vector<uint8_t>& report) {
  std::lock_guard<std::mutex> lock(m_lock);
  for (size_t d = 0; d < m_devices.size(); ++d) {
    if (m_devices[d].spec.name == device) Deliver(d, InputReport{interface, 0, report});
  }
}

// Marks the handle even if its device has gone; the flag ends the waiting read with -1, or the
// next read if none is waiting.
void Bus::CancelRead(uint32_t handle) {
  std::lock_guard<std::mutex> lock(m_lock);
  auto it = m_open.find(handle);
  if (it == m_open.end()) return;
  it->second.cancelled = true;
  m_changed.notify_all();
}

// Waits until no device's installUntil lies ahead, counting detached devices too. With
// install_pending_ms 2500 after an arrival, a 1000 ms timeout returns kInstallPending after about
// 1000 ms, and a 3000 ms timeout returns 0 after about 2500 ms.
int Bus::WaitNoPendingInstall(int timeoutMs) {
  std::unique_lock<std::mutex> lock(m_lock);
  auto pendingUntil = [&] {
    Clock::time_point latest{};
    for (const Device& device : m_devices) latest = std::max(latest, device.installUntil);
    return latest;
  };
  Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  // pendingUntil is recomputed each pass because an arrival during the wait (which notifies
  // m_changed) can push the end later.
  while (Clock::now() < pendingUntil()) {
    Clock::time_point until = std::min(pendingUntil(), deadline);
    if (Clock::now() >= deadline) {
      Note("driver installation pending");
      return kInstallPending;
    }
    m_changed.wait_until(lock, until);
  }
  return 0;
}

// The first device with that name and a protocol; an empty vector otherwise.
std::vector<uint8_t> Bus::Flash(const std::string& name) const {
  std::lock_guard<std::mutex> lock(m_lock);
  for (const Device& device : m_devices) {
    if (device.spec.name == name && device.protocol) return device.protocol->Programmed();
  }
  return {};
}

// Returns a copy so callers can read it without holding the lock.
std::vector<std::string> Bus::Journal() const {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_journal;
}

}  // namespace hidsim
