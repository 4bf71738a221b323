/*
 * Polls until finished() holds, passing each position on, and gives up with false when the total
 * or stall time reaches its limit.
 */
#include "sonix_isp_poll.h"

bool PollIspDownload(const IspPollHooks& hooks, const IspPollLimits& limits) {
  const uint64_t started = hooks.nowMs();
  uint64_t changed = started;
  // -1 makes the first reading count as a change, which starts the stall clock.
  int last = -1;
  while (!hooks.finished()) {
    int position = hooks.position();
    hooks.progress(position);
    uint64_t now = hooks.nowMs();
    if (now - started >= limits.totalMs) return false;
    if (position != last) {
      last = position;
      changed = now;
    } else if (now - changed >= limits.stallMs) {
      return false;
    }
    hooks.sleepMs(limits.intervalMs);
  }
  return true;
}
