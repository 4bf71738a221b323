/*
 * Validates script-call arguments and reports failures as TypeErrors. Each check returns true on
 * success. On failure, fail() passes the calling function's name as the first format argument to
 * throw_type_error, which throws nothing when an exception is already pending. Host failures from
 * Has, Get or a Node-API status return false, and napi_succeeded adds an exception only when none
 * is pending.
 */
#include "argument_checks.h"

#include <cstdarg>
#include <cstdio>
#include <string>

namespace {
// Above 2^53 not every integer is a double; below it, the conversion to int64_t in integer() is
// defined.
constexpr double kLimit = 9007199254740992.0;  // 2^53

// The text vsnprintf makes, cut at 255 characters; the format itself when it fails.
std::string format_text(const char* format, va_list args) {
  char buffer[256];
  const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
  if (n < 0) return format;
  // When the text did not fit, n is its full length: for n = 300 the string keeps the first 255
  // bytes, and the terminator takes the last of the 256.
  return std::string(buffer, size_t(n) < sizeof buffer ? size_t(n) : sizeof buffer - 1);
}

// Any position other than 1 gets "nd"; the callers shown pass 1 or 2.
const char* suffix(size_t position) { return position == 1 ? "st" : "nd"; }

bool has_pending_exception(napi_env env) {
  bool pending = false;
  return napi_is_exception_pending(env, &pending) == napi_ok && pending;
}
}  // namespace

void throw_type_error(napi_env env, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::string text = format_text(format, args);
  va_end(args);
  if (has_pending_exception(env)) return;  // the host's exception stays the only one
  napi_value message = nullptr, error = nullptr;
  if (napi_create_string_utf8(env, text.data(), text.size(), &message) == napi_ok &&
      napi_create_type_error(env, nullptr, message, &error) == napi_ok)
    napi_throw(env, error);
}

Napi::Value format_js_string(napi_env env, const char* format, ...) {
  va_list args;
  va_start(args, format);
  const std::string text = format_text(format, args);
  va_end(args);
  return Napi::String::New(env, text);
}

// A failing call with no pending exception gets a Napi::Error::New, so a false return leaves an
// exception pending for the script.
bool napi_succeeded(napi_env env, napi_status status) {
  if (status == napi_ok) return true;
  if (!has_pending_exception(env)) Napi::Error::New(env).ThrowAsJavaScriptException();
  return false;
}

// Extra arguments are allowed; only fewer than minimum fail.
bool argument_checks::count(size_t minimum) {
  if (info_.Length() >= minimum) return true;
  return fail("%s: expecting at least '%d' parameters", int(minimum));
}

bool argument_checks::parameter_kind(size_t position, const char* name, const char* type_word,
                                     bool ok) {
  if (ok) return true;
  return fail("%s: type of %d%s parameter '%s' needs to be '%s'", int(position),
              suffix(position), name, type_word);
}

bool argument_checks::number_parameter(size_t position, const char* name) {
  return parameter_kind(position, name, "Number", info_[position - 1].IsNumber());
}

bool argument_checks::object_parameter(size_t position, const char* name) {
  // Functions count as objects here because Node-API reports them as a separate value type.
  const napi_valuetype type = info_[position - 1].Type();
  return parameter_kind(position, name, "Object", type == napi_object || type == napi_function);
}

bool argument_checks::array_parameter(size_t position, const char* name) {
  return parameter_kind(position, name, "Array", info_[position - 1].IsArray());
}

bool argument_checks::integer(double x, const char* name, int64_t minimum, int64_t maximum) {
  if (!(x >= -kLimit && x <= kLimit))  // NaN fails here too
    return fail("%s: %s (%f) exceeds 2^53 limit in magnitude", name, x);
  // x is now within ±2^53, so the conversion is defined and drops only a fraction: 2.5 becomes 2,
  // and 2.0 != 2.5 fails the next test.
  const int64_t whole = int64_t(x);
  if (double(whole) != x)
    return fail("%s: %s (%d) must be an integer", name, int32_t(uint32_t(uint64_t(whole))));
  // The bounds are compared as doubles; the callers shown pass bounds within 2^53 in magnitude,
  // such as 4294967295, so they convert exactly.
  if (x < double(minimum) || x > double(maximum))
    return fail("%s: %s (%f) is out its allowed range [%lld, %lld]", name, x,
                static_cast<long long>(minimum), static_cast<long long>(maximum));
  return true;
}

bool argument_checks::property(const Napi::Object& param, const char* key, const char* type_word,
                               Napi::Value& value) {
  bool present = false;
  // A false unwrap means the host threw, for instance from a proxy trap, and its exception is left
  // as the only one.
  if (!param.Has(key).UnwrapTo(&present)) return false;
  if (!present) return fail("%s: '%s' needs a '%s' property named '%s'", "param", type_word, key);
  if (!param.Get(key).UnwrapTo(&value)) return false;
  // Only "Number" and "TypedArray" reach here, so the first letter chooses between IsNumber and
  // IsTypedArray.
  const bool ok = type_word[0] == 'N' ? value.IsNumber() : value.IsTypedArray();
  if (ok) return true;
  return fail("%s: '%s' needs type of '%s' property to be '%s'", "param", key, type_word);
}

bool argument_checks::number_property(const Napi::Object& param, const char* key,
                                      int64_t minimum, int64_t maximum, double& value) {
  Napi::Value v;
  if (!property(param, key, "Number", v)) return false;
  value = v.As<Napi::Number>().DoubleValue();
  return integer(value, key, minimum, maximum);
}

bool argument_checks::shift_property(const Napi::Object& param, int32_t& shift) {
  // shift is set to 0 before any return, so a caller sees 0 both when the property is absent and
  // when the check fails.
  shift = 0;
  bool present = false;
  if (!param.Has("shift").UnwrapTo(&present)) return false;
  if (!present) return true;
  Napi::Value v;
  if (!param.Get("shift").UnwrapTo(&v)) return false;
  // A shift of another type, such as a string, is ignored rather than rejected.
  if (!v.IsNumber()) return true;
  const double x = v.As<Napi::Number>().DoubleValue();
  // The range stops at -2147483647, so the cast below fits an int32_t.
  if (!integer(x, "shift", -2147483647, 2147483647)) return false;
  shift = int32_t(x);
  return true;
}

bool argument_checks::colors_property(const Napi::Object& param, Napi::Value& colors) {
  if (!property(param, "colors", "TypedArray", colors)) return false;
  napi_typedarray_type type = napi_int8_array;
  size_t length = 0;
  if (!napi_succeeded(env_, napi_get_typedarray_info(env_, colors, &type, &length, nullptr,
                                                     nullptr, nullptr)))
    return false;
  if (type != napi_uint32_array)
    return fail("%s: %s TypedArray element type (%d) isn't the expected '%d'", "colors",
                int(type), int(napi_uint32_array));
  // length is an element count; above 2^32-1 it would not fit the 32-bit count used by
  // typed_array_view.
  if (length > 4294967295u) return fail("%s: %s is out of range", "number Of Colors");
  return true;
}

bool typed_array_view(napi_env env, napi_value array, uint32_t*& data, uint32_t& count) {
  size_t length = 0;
  void* start = nullptr;
  if (!napi_succeeded(env, napi_get_typedarray_info(env, array, nullptr, &length, &start,
                                                    nullptr, nullptr)))
    return false;
  // data points into the array's current buffer and stays usable only while no script can run and
  // detach or replace it.
  data = static_cast<uint32_t*>(start);
  count = length > 4294967295u ? 0 : uint32_t(length);
  return true;
}

bool argument_checks::id_element(const Napi::Array& ids, uint32_t index, double& value) {
  bool present = false;
  // Asks about the index itself, so a hole in a sparse array fails here even though Length counted
  // it.
  if (!napi_succeeded(env_, napi_has_element(env_, ids, index, &present))) return false;
  if (!present)
    return fail("%s: '%s' needs a '%s' property named '%d'", "deviceIds", "Number", int(index));
  napi_value element = nullptr;
  if (!napi_succeeded(env_, napi_get_element(env_, ids, index, &element))) return false;
  const Napi::Value v(env_, element);
  if (!v.IsNumber())
    return fail("%s: '%s' needs type of '%d' property to be '%s'", "deviceIds", int(index),
                "Number");
  value = v.As<Napi::Number>().DoubleValue();
  // Ids up to 2^32-1 pass; whether one names a device is left to the caller.
  return integer(value, "id", 0, 4294967295);
}
