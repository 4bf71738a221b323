// Nanoseconds since the module's init function set the clock up.
#pragma once
#include <cstdint>

struct clk_state {
  uint32_t initialized;
  int64_t freq;
  int64_t start;
};

void timer_setup();
uint64_t timer_now_ns();

// The counter-to-nanoseconds conversion, split so that the product stays within 64 bits.
int64_t ticks_to_ns(int64_t ticks, int64_t freq);
