#include "sim_bus.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>

namespace hidsim {

Bus& SharedBus() {
  static Bus bus;
  return bus;
}

void Bus::Load(const Scenario& scenario) {
  std::lock_guard<std::mutex> lock(m_lock);
  m_devices.clear();
  for (const DeviceSpec& spec : scenario.devices) m_devices.push_back({spec, 0});
  m_open.clear();
  ++m_loads;
  Note("load " + std::to_string(m_devices.size()) + " device(s)");
  m_changed.notify_all();
}

std::string Bus::PathOf(size_t device, size_t interface) const {
  const Device& d = m_devices[device];
  const Identity& id = d.spec.Current();
  char path[160];
  std::snprintf(path, sizeof path,
                "\\\\?\\hid#vid_%04x&pid_%04x&mi_%02zu#hidsim&%d&%zu&%d#{4d1e55b2-f16f-11cf-88cb-001111000030}",
                id.vendor_id, id.product_id, interface, m_loads, device, d.generation);
  return path;
}

InterfaceInfo Bus::InfoOf(size_t device, size_t interface) const {
  const DeviceSpec& spec = m_devices[device].spec;
  const Identity& id = spec.Current();
  InterfaceInfo info;
  info.path = PathOf(device, interface);
  info.vendor_id = id.vendor_id;
  info.product_id = id.product_id;
  info.version = spec.version;
  info.number = static_cast<int>(interface);
  info.spec = id.interfaces[interface];
  return info;
}

std::vector<InterfaceInfo> Bus::Interfaces() const {
  std::lock_guard<std::mutex> lock(m_lock);
  std::vector<InterfaceInfo> list;
  for (size_t d = 0; d < m_devices.size(); ++d) {
    for (size_t i = 0; i < m_devices[d].spec.Current().interfaces.size(); ++i) list.push_back(InfoOf(d, i));
  }
  return list;
}

uint32_t Bus::Open(const std::string& path) {
  std::lock_guard<std::mutex> lock(m_lock);
  for (size_t d = 0; d < m_devices.size(); ++d) {
    for (size_t i = 0; i < m_devices[d].spec.Current().interfaces.size(); ++i) {
      if (PathOf(d, i) != path) continue;
      uint32_t handle = m_nextHandle++;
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
  if (m_open.erase(handle)) m_changed.notify_all();
}

Bus::OpenInterface* Bus::Find(uint32_t handle) {
  auto it = m_open.find(handle);
  if (it == m_open.end() || m_devices.size() <= it->second.device) return nullptr;
  return m_devices[it->second.device].generation == it->second.generation ? &it->second : nullptr;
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
  std::lock_guard<std::mutex> lock(m_lock);
  const OpenInterface* open = Find(handle);
  if (!open) {
    Note("feature refused: handle not open");
    return false;
  }
  const DeviceSpec& spec = m_devices[open->device].spec;
  size_t expected = spec.Current().interfaces[open->interface].feature_length;
  std::string head = "feature " + spec.name + " #" + std::to_string(open->interface) + ": ";
  if (expected == 0) {
    Note(head + "refused: the interface has no feature report");
    return false;
  }
  if (length < expected) {
    Note(head + "refused: " + std::to_string(length) + " bytes, the report has " + std::to_string(expected));
    return false;
  }
  if (report[0] == 0) {
    Note(head + "refused: report id 0");
    return false;
  }
  // No device protocol is simulated yet: the device takes no command.
  Note(head + "refused: no protocol for command " + std::to_string(expected > 1 ? report[1] : 0));
  return false;
}

int Bus::ReadInput(uint32_t handle, uint8_t* buffer, size_t length, int timeoutMs) {
  std::unique_lock<std::mutex> lock(m_lock);
  auto ready = [&] {
    const OpenInterface* open = Find(handle);
    return !open || !open->input.empty();
  };
  if (timeoutMs < 0) {
    m_changed.wait(lock, ready);
  } else if (!m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready)) {
    return 0;
  }
  OpenInterface* open = Find(handle);
  if (!open) return -1;
  std::vector<uint8_t> report = std::move(open->input.front());
  open->input.pop_front();
  size_t n = std::min(length, report.size());
  std::memcpy(buffer, report.data(), n);
  return static_cast<int>(n);
}

std::vector<std::string> Bus::Journal() const {
  std::lock_guard<std::mutex> lock(m_lock);
  return m_journal;
}

}  // namespace hidsim
