// The few platform calls the queue and the clock need: the performance counter
// and the calling thread's id.
#pragma once
#include <cstdint>

int64_t perf_counter_frequency();
int64_t perf_counter_value();
uint64_t current_thread_id();
