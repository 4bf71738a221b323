// Where an animated effect should be now, so that the effects of several devices that
// share a start time stay in step.
#pragma once
#include <cstdint>

#include "device_caps.h"
#include "lighting_service.h"

// Result of a synchronisation whose position fell inside the guard time of a cycle edge.
constexpr int32_t kSyncRefused = int32_t(0xA000125F);

struct sync_position_result {
  bool refused;
  uint64_t position;
};

// The effect's position after ms milliseconds; effect 2..13, speed -2..2.
sync_position_result sync_position(int32_t led_count, uint32_t effect, int32_t speed,
                                   uint32_t direction, int32_t shift, double ms);

// Sends the device its effect position for the time elapsed since start (clock
// nanoseconds). 0 for an effect outside 2..13, -1 without device data, kSyncRefused
// inside the edge guard, else what the device answers.
int32_t sync_device(lighting_device* device, const device_caps* caps, uint32_t effect_id,
                    int32_t speed, uint32_t direction, uint64_t start, int32_t shift);
