// The script thread's view of the worker: which environment owns it, when its device
// tables may be read, and the answers that come back on the response queue.
#pragma once
#include <napi.h>

#include <cstdint>

#include "worker_records.h"

// Records the environment whose module_init started the worker (null: none runs).
void set_worker_owner(napi_env env);
// Only the owning environment reaches the worker; any other one sees no worker.
bool owns_worker(napi_env env);

// main_state as this environment sees it: WORKER_NO_THREAD without a worker of its own.
int32_t script_main_state(napi_env env);

// The device tables while script may read them: after the acknowledgement was taken and
// before shutdown was asked for. Outside that window there are no devices.
struct device_tables {
  uint32_t count;
  lighting_device** devices;
  const device_caps* caps;
  uint64_t* sync_starts;
  const memory_module_list* memory_modules;
};
device_tables readable_tables(napi_env env);

// True once the acknowledgement was taken, by this call (at most one item is taken) or by
// an earlier one; sets main_state from the worker's status when it is taken here first.
bool take_acknowledgement(napi_env env);

// Takes up to max finished requests without waiting, oldest first. The acknowledgement and
// the shutdown marker are noted on the way and never handed out.
uint32_t take_results(napi_env env, request_record** out, uint32_t max);

// Frees what was taken off the response queue but not yet handed out.
void release_held_results();
