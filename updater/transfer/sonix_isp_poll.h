// The poll of a running ISP download, apart from the library and the clock so its limits can
// be tested with a clock of the test's own: the library is asked every 33 ms until it
// reports the end, and the poll gives up when the progress stands still too long or the
// whole download takes far longer than any real one.
#pragma once

#include <cstdint>
#include <functional>

struct IspPollLimits {
  uint64_t stallMs = 20000;  // the progress has not changed for this long
  // A whole chip is written in seconds to tens of seconds: five minutes is ten times the
  // slowest of them, so only a download that will never end reaches it.
  uint64_t totalMs = 300000;
  uint32_t intervalMs = 33;
};

// What the poll uses: the library's two questions, where each progress value goes, and the
// clock it waits on.
struct IspPollHooks {
  std::function<bool()> finished;
  std::function<int()> position;
  std::function<void(int)> progress;
  std::function<uint64_t()> nowMs;
  std::function<void(uint32_t)> sleepMs;
};

// True when the library reported the end; false when the poll gave up (the download may
// still run inside the library).
bool PollIspDownload(const IspPollHooks& hooks, const IspPollLimits& limits = {});
