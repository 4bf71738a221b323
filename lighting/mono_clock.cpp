/*
 * Stores the counter's frequency and reading at setup; timer_now_ns turns the counter's advance
 * since then into nanoseconds and aborts if setup has not run.
 */
#include "mono_clock.h"

#include "fatal_check.h"
#include "platform_clock.h"

namespace {
constexpr uint32_t kInitialized = 0xABCDABCD;
clk_state _clk;
}  // namespace

void timer_setup() {
  _clk = clk_state{};
  _clk.initialized = kInitialized;
  _clk.freq = perf_counter_frequency();
  _clk.start = perf_counter_value();
}

int64_t ticks_to_ns(int64_t ticks, int64_t freq) {
  const int64_t ns_per_s = 1000000000;
  // Example: 3,500,000 ticks at 10,000,000 per second give 0 whole seconds and 350,000,000 ns.
  return (ticks / freq) * ns_per_s + ((ticks % freq) * ns_per_s) / freq;
}

uint64_t timer_now_ns() {
  FATAL_CHECK(_clk.initialized == 0xABCDABCD, "mono_clock", 226);
  return uint64_t(ticks_to_ns(perf_counter_value() - _clk.start, _clk.freq));
}
