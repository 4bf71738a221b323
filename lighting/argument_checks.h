// Checks of script arguments. A failed check throws one TypeError whose message starts
// with the calling function's name, cut at 255 characters; the function then returns
// null. When the host itself fails (a getter or a proxy that throws) its exception stays
// pending as the only one, and the check fails without throwing another.
#pragma once
#include <napi.h>

#include <cstdint>

#define ORVEL_PRINTF(f, a) __attribute__((format(gnu_printf, f, a)))

// Formats into 256 bytes and throws the text as a TypeError.
void throw_type_error(napi_env env, const char* format, ...) ORVEL_PRINTF(2, 3);
// Formats into 256 bytes and makes a script string of the text.
Napi::Value format_js_string(napi_env env, const char* format, ...) ORVEL_PRINTF(2, 3);

// The data and element count of a typed array as they stand now; false with an
// exception pending when the host fails.
bool typed_array_view(napi_env env, napi_value array, uint32_t*& data, uint32_t& count);

// false after a failed Node-API call; an exception is then pending (the host's own, or
// one made from the call's error when the host left none).
bool napi_succeeded(napi_env env, napi_status status);

class argument_checks {
 public:
  argument_checks(const Napi::CallbackInfo& info, const char* function)
      : info_(info), env_(info.Env()), function_(function) {}

  Napi::Env env() const { return env_; }

  bool count(size_t minimum);
  // The parameter at position (1 or 2) must be a Number, an object or function, or an Array.
  bool number_parameter(size_t position, const char* name);
  bool object_parameter(size_t position, const char* name);
  bool array_parameter(size_t position, const char* name);

  // x within 2^53 in magnitude, integral, and inside [minimum, maximum].
  bool integer(double x, const char* name, int64_t minimum, int64_t maximum);
  // A required Number property of "param" that passes the integer check under its key.
  bool number_property(const Napi::Object& param, const char* key, int64_t minimum,
                       int64_t maximum, double& value);
  // "shift": 0 when absent or not a Number, else the integer check.
  bool shift_property(const Napi::Object& param, int32_t& shift);
  // "colors": a Uint32Array of at most 2^32-1 elements.
  bool colors_property(const Napi::Object& param, Napi::Value& colors);
  // Element index of "deviceIds": present, a Number, an integer id.
  bool id_element(const Napi::Array& ids, uint32_t index, double& value);

 private:
  bool parameter_kind(size_t position, const char* name, const char* type_word, bool ok);
  bool property(const Napi::Object& param, const char* key, const char* type_word,
                Napi::Value& value);
  template <class... Args>
  bool fail(const char* format, Args... args) {
    throw_type_error(env_, format, function_, args...);
    return false;
  }

  const Napi::CallbackInfo& info_;
  Napi::Env env_;
  const char* function_;
};
