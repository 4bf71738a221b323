// The update controller's decisions, kept apart from the window so they can be tested as
// tables: which transfer method runs, how an update starts, how long a restart may take,
// and how long a wait may last before the update is given up.
#pragma once

#include <cstdint>
#include <string>

enum class TransferMethod { kSnxIsp, kMerrowBin, kNxpHex, kDfuBin };

// FWTYPE first ("SNXISP", then "MERROW", exactly), then the reduced FWEXT ("hex", else bin).
TransferMethod SelectTransferMethod(const std::wstring& fwType, const std::wstring& fwExt);

struct StartPlan {
  bool direct;           // MERROW and ISP: no loader step, the worker waits only for installs
  bool enterBootloader;  // send the enter-bootloader report
};
StartPlan PlanStart(const std::wstring& fwType, const std::wstring& icName, bool inBootloader);

// The time a device takes to restart on this Windows version: 5000 ms from 6.2 on,
// 15000 ms on 6.1 and earlier.
uint32_t RestartWaitMs(uint32_t major, uint32_t minor);

// The waits that the program would otherwise keep up for ever end in a failure box: for
// the device after the enter-bootloader report and after the restart, this many restart
// waits; for a pending driver installation, this long.
constexpr uint32_t kDeviceWaitRestartWaits = 6;
constexpr uint32_t kInstallWaitMs = 30000;

// A wait with a time limit, on a millisecond tick count.
class WaitLimit {
 public:
  void Start(uint64_t now, uint64_t limitMs) {
    m_start = now;
    m_limit = limitMs;
  }
  bool Expired(uint64_t now) const { return now - m_start >= m_limit; }

 private:
  uint64_t m_start = 0;
  uint64_t m_limit = 0;
};

// The update controller's window timers on the dialog.
constexpr unsigned TIMER_WAIT_BOOTLOADER = 532;
constexpr unsigned TIMER_START_WORKER = 533;
constexpr unsigned TIMER_FINISH = 535;
constexpr unsigned TIMER_REDETECT = 537;
