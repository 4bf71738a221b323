/*
 * Records the counter frequency and start reading at setup; timer_now_ns checks the setup marker,
 * aborting without it, then converts elapsed ticks to nanoseconds.
 */
#include "sokol_time.h"

#include "fatal_check.h"
#include "platform_clock.h"

namespace {
constexpr uint32_t kInitialized = 0xABCDABCD;
stm_state _stm;
}  // namespace

void timer_setup() {
  _stm = stm_state{};
  _stm.initialized = kInitialized;
  _stm.freq = perf_counter_frequency();
  _stm.start = perf_counter_value();
}

int64_t ticks_to_ns(int64_t ticks, int64_t freq) {
  const int64_t ns_per_s = 1000000000;
  // Multiplying ticks by 1e9 directly would pass the 64-bit limit after about 9.2e9 ticks; here
  // only the remainder, which is below freq, is multiplied.
  return (ticks / freq) * ns_per_s + ((ticks % freq) * ns_per_s) / freq;
}

uint64_t timer_now_ns() {
  FATAL_CHECK(_stm.initialized == 0xABCDABCD, "sokol_time", 226);
  return uint64_t(ticks_to_ns(perf_counter_value() - _stm.start, _stm.freq));
}
