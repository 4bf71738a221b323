#include "monitor_state.h"

#include <algorithm>

#include "system_time.h"

namespace sysinfo {
MonitorState::~MonitorState() {
  if (support::ProcessEnding())
    static_cast<void>(AbandonAtProcessEnd());
  else
    Shutdown();
}

SystemInfoProvider* MonitorState::AbandonAtProcessEnd() { return provider_.release(); }

int32_t MonitorState::Start(std::unique_ptr<SystemInfoProvider> provider) {
  StopPolling();
  int32_t code = 0;
  {
    std::lock_guard<FairLock> guard(lock_);
    if (provider_) provider_->Close();
    provider_ = std::move(provider);
    if (!provider_) return 0;
    code = provider_->Init();
    if (code != 1) return code;
    RefreshDevices();
  }
  // A thread that cannot start leaves the module without polling; the code stands.
  thread_.Start(PollThread, this);
  return code;
}

void MonitorState::SetInterval(uint32_t ms) {
  {
    std::lock_guard<FairLock> guard(lock_);
    interval_ = ms;
  }
  stop_event_.Nudge();
}

void MonitorState::Shutdown() {
  StopPolling();
  std::lock_guard<FairLock> guard(lock_);
  if (provider_) provider_->Close();
  provider_.reset();
}

void MonitorState::StopPolling() {
  if (!thread_.Running()) return;
  stop_event_.Stop();
  thread_.Join();
  stop_event_.Reset();
}

void MonitorState::PollThread(void* self) {
  auto* state = static_cast<MonitorState*>(self);
  do {
    // The whole refresh holds the one lock, SDK calls included: the SDK's calls must never
    // overlap, and the script thread asks the SDK too (memory size and clock), so a script
    // call waits for the refresh in progress.
    std::lock_guard<FairLock> guard(state->lock_);
    state->RefreshDevices();
  } while (state->WaitInterval());
}

uint32_t MonitorState::Interval() {
  std::lock_guard<FairLock> guard(lock_);
  return interval_;
}

bool MonitorState::WaitInterval() {
  const uint64_t start = support::MonotonicMilliseconds();
  uint32_t interval = Interval();
  for (;;) {
    uint32_t left = support::kWaitForever;
    if (interval != support::kWaitForever) {
      const uint64_t elapsed = support::MonotonicMilliseconds() - start;
      left = elapsed >= interval ? 0 : interval - static_cast<uint32_t>(elapsed);
    }
    switch (stop_event_.Wait(left)) {
      case support::StopSignal::WaitResult::kStopped:
        return false;
      case support::StopSignal::WaitResult::kTimedOut:
        return !stop_event_.Stopped();
      case support::StopSignal::WaitResult::kNudged:
        // A new interval shortens this wait when it ends sooner; a longer one waits for
        // the next.
        interval = std::min(interval, Interval());
        break;
    }
  }
}

void MonitorState::RefreshDevices() {
  if (!provider_) return;
  provider_->Refresh();
  provider_name_ = provider_->Name();
  provider_->GetCoreCountText(core_count_text_);
  UpdateDeviceTable(*provider_, devices_);
}
}  // namespace sysinfo
