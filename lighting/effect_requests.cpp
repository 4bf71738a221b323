/*
 * Turns script effect calls into request_records for the worker. The four effect functions share
 * post_effect and differ only in their request_shape, which picks the properties read from
 * "param". Arguments are checked in order, the device id is resolved against the current device
 * tables, and the record is posted only when this environment owns the worker. ResetSync stamps
 * one time on the sync start of the listed devices, and CheckStatus drains finished requests into
 * an array of results, freeing each record.
 */
#include "effect_requests.h"

#include "argument_checks.h"
#include "script_side.h"
#include "mono_clock.h"
#include "worker.h"

namespace {
constexpr int64_t kU32Max = 4294967295;
// Sizes the array handed to take_results, so one CheckStatus call returns at most 63 results.
constexpr uint32_t kMaxResults = 63;

// Which properties of "param" a function reads besides "effectId" and "shift".
struct request_shape {
  const char* function;
  uint32_t command;
  bool colors;
  bool speed;
  bool direction;
  bool specify_led;
};

constexpr request_shape kSetEffect{"SetEffect", CMD_SET_EFFECT, true, false, false, false};
constexpr request_shape kSynchronize{"Synchronize", CMD_SYNCHRONIZE, false, true, false, false};
constexpr request_shape kOptSpeed{"SetEffectOptSpeed", CMD_SET_EFFECT_OPT_SPEED, true, true, true,
                                  false};
constexpr request_shape kOptDiscrete{"SetEffectOptDiscrete", CMD_SET_EFFECT_OPT_DISCRETE, true,
                                     true, true, true};

// The device id d against the devices script may use now: a device, the debug device
// (d equal to the count: no device, no caps, start 0), or message 6 above that.
bool apply_device_rule(argument_checks& check, const char* function, uint32_t d,
                       request_record& r) {
  // With a count of 3, ids 0-2 fill device, caps and sync start, 3 is the debug device and leaves
  // the zeroed record as it is, and 4 throws.
  const device_tables tables = readable_tables(check.env());
  if (d > tables.count) {
    throw_type_error(check.env(), "%s: deviceId is out of range", function);
    return false;
  }
  if (d < tables.count) {
    r.device = tables.devices[d];
    r.caps = &tables.caps[d];
    r.sync_start = tables.sync_starts[d];
  }
  return true;
}

// Properties are read in a fixed order (effectId, colors, speed, direction, specify_led, then
// shift), and getters run in that order; the first failure stops the rest.
bool read_param(argument_checks& check, const request_shape& shape, const Napi::Object& param,
                request_record& r, Napi::Value& colors) {
  double v = 0;
  if (!check.number_property(param, "effectId", 0, kU32Max, v)) return false;
  r.effect_id = uint32_t(v);
  if (shape.colors && !check.colors_property(param, colors)) return false;
  if (shape.speed) {
    if (!check.number_property(param, "speed", -2, 2, v)) return false;
    r.speed = int32_t(v);
  }
  if (shape.direction) {
    if (!check.number_property(param, "direction", 0, kU32Max, v)) return false;
    r.direction = uint32_t(v);
  }
  if (shape.specify_led) {
    if (!check.number_property(param, "specify_led", 0, kU32Max, v)) return false;
    r.specify_led = uint32_t(v);
  }
  return check.shift_property(param, r.shift);
}

Napi::Value post_effect(const Napi::CallbackInfo& info, const request_shape& shape) {
  Napi::Env env = info.Env();
  // Zero-initialised, so fields a shape does not read go to the worker as 0.
  request_record r{};
  r.command = shape.command;
  argument_checks check(info, shape.function);
  if (!check.count(2) || !check.number_parameter(1, "deviceId") ||
      !check.object_parameter(2, "param"))
    return env.Null();
  // number_parameter has already proved the first argument a Number.
  const double id = info[0].As<Napi::Number>().DoubleValue();
  Napi::Value colors;
  if (!check.integer(id, "deviceId", 0, kU32Max) ||
      !apply_device_rule(check, shape.function, uint32_t(id), r) ||
      !read_param(check, shape, info[1].As<Napi::Object>(), r, colors))
    return env.Null();
  // The colours as they stand now: a getter read after "colors" may have detached or
  // replaced their buffer. No script runs between here and the copy in post_request.
  if (shape.colors && !typed_array_view(env, colors, r.colors, r.color_count)) return env.Null();
  // false either when this environment does not own the worker, in which case nothing is posted,
  // or when post_request declines.
  return Napi::Boolean::New(env, owns_worker(env) && post_request(g_module, r));
}
}  // namespace

Napi::Value SetEffect(const Napi::CallbackInfo& info) { return post_effect(info, kSetEffect); }
Napi::Value Synchronize(const Napi::CallbackInfo& info) { return post_effect(info, kSynchronize); }
Napi::Value SetEffectOptSpeed(const Napi::CallbackInfo& info) {
  return post_effect(info, kOptSpeed);
}
Napi::Value SetEffectOptDiscrete(const Napi::CallbackInfo& info) {
  return post_effect(info, kOptDiscrete);
}

Napi::Value ResetSync(const Napi::CallbackInfo& info) {
  Napi::Env env = info.Env();
  argument_checks check(info, "ResetSync");
  if (!check.count(1) || !check.array_parameter(1, "deviceIds")) return env.Null();
  // One timestamp for the whole call, so every listed device gets the same start.
  const uint64_t now = timer_now_ns();
  const Napi::Array ids = info[0].As<Napi::Array>();
  const uint32_t length = ids.Length();
  for (uint32_t i = 0; i < length; ++i) {
    double id = 0;
    if (!check.id_element(ids, i, id)) return env.Null();
    // Read anew for every element: a getter may have asked for shutdown meanwhile.
    const device_tables tables = readable_tables(env);
    // Ids at or above the count, the debug device included, are accepted and change nothing.
    // Elements before a failing one stay reset.
    if (id < tables.count) tables.sync_starts[uint32_t(id)] = now;
  }
  return env.Undefined();
}

Napi::Value CheckStatus(const Napi::CallbackInfo& info) {
  Napi::Env env = info.Env();
  Napi::Array results = Napi::Array::New(env);
  request_record* taken[kMaxResults];
  const uint32_t n = take_results(env, taken, kMaxResults);
  for (uint32_t i = 0; i < n; ++i) {
    (void)results.Set(i, Napi::Number::New(env, taken[i]->result));
    free_request(taken[i]);
  }
  return results;
}
