// The records that travel between the script thread and the worker, and the module's
// one process-wide state.
#pragma once
#include <cstdint>

#include "device_caps.h"
#include "lighting_service.h"
#include "os_thread.h"
#include "spsc_queue.h"
#include "worker_platform.h"

enum worker_status : int32_t {
  WORKER_INITIALIZING = 0,
  WORKER_DEVICE_FOUND = 1,
  WORKER_NO_THREAD = 2,
  WORKER_NO_COM = 3,
  WORKER_NO_ENE = 4,
  WORKER_NO_DEVICE = 5,
};

enum request_command : uint32_t {
  CMD_SET_EFFECT = 1,
  CMD_SYNCHRONIZE = 2,
  CMD_SET_EFFECT_OPT_SPEED = 3,
  CMD_SET_EFFECT_OPT_DISCRETE = 4,
};

// in: the queue this side pops from; out: the queue it pushes to.
struct queue_pair {
  spsc_queue* in;
  spsc_queue* out;
};

// Built zeroed by the script side; the worker writes only result.
struct request_record {
  uint32_t command;
  int32_t result;
  lighting_device* device;  // null: the debug device
  const device_caps* caps;
  uint64_t sync_start;
  int32_t shift;
  uint32_t effect_id;
  uint32_t* colors;  // after post_request an owned copy, or null
  uint32_t color_count;
  int32_t speed;
  uint32_t direction;
  uint32_t specify_led;
};

// The worker's first push; recognised by address, never written or freed.
extern const request_record init_ack_record;
// Stops the worker and comes back last; recognised by address, never carried out.
extern request_record shutdown_sentinel;

// Filled by ene_session_open before the acknowledgement, cleared by ene_session_close
// after the shutdown marker; script reads it only in between.
struct worker_state {
  int32_t status;
  bool com_initialized;
  void* oleaut32;
  sys_free_string_fn sys_free_string;
  lighting_service* service;
  uint32_t device_count;
  lighting_device** devices;
  device_caps* caps;
  uint64_t* sync_starts;  // per device, clock ns; written only by the script side
  memory_module_list memory_modules;
  int32_t nb_retry;
};

struct worker_context {
  queue_pair script;
  queue_pair worker;
  os_thread thread;
  worker_state* state;
  worker_platform* platform;
  bool shutdown_requested;  // script asked for shutdown; no more requests are accepted
  bool sentinel_posted;    // the script side queued the shutdown marker
  bool ack_returned;       // the script side took the acknowledgement
  bool sentinel_returned;  // the script side took the shutdown marker back
};

struct module_state {
  int32_t main_state;
  worker_state worker;
  worker_context* context;  // null: no worker
  queue_pair script;        // in = responses, out = requests
};

extern module_state g_module;
