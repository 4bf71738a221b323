// The system-information module's state: the provider, the device table and the poll
// thread that refreshes it, under one lock that also covers every provider call.
#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "device_table.h"
#include "fair_lock.h"
#include "system_info_provider.h"
#include "system_thread.h"

namespace sysinfo {
constexpr uint32_t kDefaultIntervalMs = 500;

// What readers see while they hold the lock.
struct TableView {
  SystemInfoProvider* provider;  // null before the first start
  const DeviceTable& devices;
  const std::string& core_count_text;
};

class MonitorState {
 public:
  MonitorState() = default;
  // Polling ends and the provider is closed before the table goes; at the end of the
  // process the provider is let go instead (AbandonAtProcessEnd).
  ~MonitorState();
  MonitorState(const MonitorState&) = delete;
  MonitorState& operator=(const MonitorState&) = delete;

  // Stops the poll thread, closes and replaces the provider and starts the new one. When
  // that returns 1 the table is refreshed once and the poll thread started. Returns the
  // provider's code.
  int32_t Start(std::unique_ptr<SystemInfoProvider> provider);
  // The wait between two refreshes from the next wait on; a wait in progress ends early
  // when the new interval, counted from its start, is over sooner.
  void SetInterval(uint32_t ms);
  // Stops the poll thread and closes and frees the provider.
  void Shutdown();
  // For the end of the process, once the system has ended the other threads (maybe within
  // an SDK call, holding the lock) and has detached the SDK, which was loaded later: waits
  // for nothing and makes no SDK call. Returns the provider, no longer owned and neither
  // closed nor freed (freeing it would close it): the system cleans up after it.
  SystemInfoProvider* AbandonAtProcessEnd();
  bool Polling() const { return thread_.Running(); }

  // Runs `read` on the table with the lock held; a poll thread's refresh in progress ends
  // first, and no later one starts before `read` is done.
  template <typename Reader>
  auto Read(Reader read) {
    std::lock_guard<FairLock> guard(lock_);
    return read(TableView{provider_.get(), devices_, core_count_text_});
  }

 private:
  static void PollThread(void* self);
  // False once the stop event is set.
  bool WaitInterval();
  uint32_t Interval();
  // Brings the table up to date from the provider; the caller holds the lock.
  void RefreshDevices();
  void StopPolling();

  FairLock lock_;
  std::unique_ptr<SystemInfoProvider> provider_;
  std::string provider_name_;
  DeviceTable devices_;
  uint32_t interval_ = kDefaultIntervalMs;
  std::string core_count_text_;
  support::StopSignal stop_event_;
  // Declared last, so that it is destroyed first.
  support::SystemThread thread_;
};
}  // namespace sysinfo
