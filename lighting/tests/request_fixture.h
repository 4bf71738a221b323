// A zeroed request with the fields every worker test sets.
#pragma once
#include "worker_records.h"

inline request_record make_request(uint32_t command, lighting_device* device, const device_caps* caps,
                            uint32_t effect_id) {
  request_record r{};
  r.command = command;
  r.device = device;
  r.caps = caps;
  r.effect_id = effect_id;
  return r;
}
