/*
 * Answers the script's poll for the worker's start-up. While the state is still initializing and
 * no acknowledgement can be taken, Check_Init_Ack returns false and leaves the object alone.
 * Afterwards it writes the posting room, a Devices array, the status name, the retry count and
 * fixed diagnostic keys onto the given object, and returns true. Device data and posting room
 * reach only the owning environment, after the acknowledgement and before shutdown.
 */
#include "init_ack.h"

#include <vector>

#include "argument_checks.h"
#include "device_objects.h"
#include "script_side.h"

const char* const ene_sample_xml = "Nothiiiiiing!!!";

namespace {
// Diagnostic values that nothing changes.
constexpr int32_t dbg_test_code = 0;
constexpr int32_t dbg_aac_counts[9] = {};
constexpr int32_t dbg_ene_counts[9] = {};

const char* status_name(int32_t state) {
  static const char* const names[] = {"WORKER_INITIALIZING", "WORKER_DEVICE_FOUND",
                                      "WORKER_NO_THREAD",    "WORKER_NO_COM",
                                      "WORKER_NO_ENE",       "WORKER_NO_DEVICE"};
  // The table's order must follow the status values 0 through WORKER_NO_DEVICE; any other value,
  // negative or larger, reads as "Unknown".
  return state >= 0 && state <= WORKER_NO_DEVICE ? names[state] : "Unknown";
}

// The request queue's usable slots less two; 0 when nothing can be posted.
uint64_t max_inflight_count(napi_env env) {
  if (!owns_worker(env) || !g_module.script.out || g_module.context->shutdown_requested) return 0;
  // With a capacity of 64 this gives 63 usable slots and 61 reported.
  const uint64_t usable = g_module.script.out->capacity - 1;
  return usable >= 2 ? usable - 2 : 0;
}

Napi::Value counter_text(napi_env env, const char* format, const int32_t (&c)[9]) {
  return format_js_string(env, format, c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8]);
}

// Built from copies: a setter reached while building may run script that asks for
// shutdown, after which the worker frees its tables.
Napi::Array device_array(Napi::Env env, uint64_t inflight) {
  Napi::Array devices = Napi::Array::New(env);
  const device_tables tables = readable_tables(env);
  // With no room to post, the array stays empty even when devices were found.
  if (inflight == 0 || tables.count == 0) return devices;
  const std::vector<device_caps> caps(tables.caps, tables.caps + tables.count);
  const memory_module_texts texts = copy_memory_modules(*tables.memory_modules);
  const std::vector<Napi::Object> modules = memory_modules_to_js(env, texts);
  for (uint32_t i = 0; i < caps.size(); ++i) {
    Napi::Object device = device_to_js(env, caps[i]);
    // Modules pair with devices by index only when both counts agree; otherwise no device gets an
    // SMBIOS key.
    if (modules.size() == caps.size()) (void)device.Set("SMBIOS", modules[i]);
    (void)devices.Set(i, device);
  }
  return devices;
}
}  // namespace

bool set_max_inflight_count(Napi::Object& object, const uint64_t& count) {
  bool done = false;
  return object.Set("max_inflight_count", Napi::Number::New(object.Env(), double(count)))
             .UnwrapTo(&done) &&
         done;
}

bool set_can_use_debug_device(Napi::Object& object, Napi::Boolean value) {
  bool done = false;
  return object.Set("can_use_debug_device", value).UnwrapTo(&done) && done;
}

Napi::Value Check_Init_Ack(const Napi::CallbackInfo& info) {
  Napi::Env env = info.Env();
  // Once the state has left initializing this test is skipped, so later calls refill the object
  // without touching the queue.
  if (script_main_state(env) == WORKER_INITIALIZING && !take_acknowledgement(env))
    return Napi::Boolean::New(env, false);
  argument_checks check(info, "Check_Init_Ack");
  if (!check.count(1) || !check.object_parameter(1, "exports")) return env.Null();
  Napi::Object obj = info[0].As<Napi::Object>();
  // Read after the acknowledgement step, so it reflects the worker's status rather than
  // initializing.
  const int32_t state = script_main_state(env);
  const uint64_t inflight = max_inflight_count(env);
  set_max_inflight_count(obj, inflight);
  (void)obj.Set("Devices", device_array(env, inflight));
  set_can_use_debug_device(obj, Napi::Boolean::New(env, state != WORKER_NO_THREAD && inflight != 0));
  (void)obj.Set("ENE_error_code", Napi::String::New(env, status_name(state)));
  // The retry count is read only once the acknowledgement came back, after the worker wrote it;
  // before that 0 is reported.
  const bool acknowledged = owns_worker(env) && g_module.context->ack_returned;
  (void)obj.Set("ENE_nb_retry", Napi::Number::New(env, acknowledged ? g_module.worker.nb_retry : 0));
  (void)obj.Set("DBG_test_code", Napi::Number::New(env, dbg_test_code));
  (void)obj.Set("DBG_aac_count", counter_text(env, "aac count %d %d %d %d %d %d %d %d %d", dbg_aac_counts));
  (void)obj.Set("DBG_ene_count", counter_text(env, "ene count %d %d %d %d %d %d %d %d %d", dbg_ene_counts));
  (void)obj.Set("ENE_sample_XML", Napi::String::New(env, ene_sample_xml));
  return Napi::Boolean::New(env, true);
}
