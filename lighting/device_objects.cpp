/*
 * Converts parsed device capabilities and memory-module strings into plain script objects.
 * device_to_js builds one object per device, nesting layout_to_js and one effect_to_js per effect.
 * Every property write goes through set, which ignores failures so building continues. Memory
 * modules are first copied out of the worker's list into UTF-16 strings, and only the copies
 * become objects of name/value pairs.
 */
#include "device_objects.h"

namespace {
struct type_name {
  uint32_t type;
  const char* name;
};

constexpr type_name kTypeNames[] = {
    {0x10000, "MB_RGB_LIGHTING"},
    {0x11000, "MB_ADDRESABLE_LIGHTING"},
    {0x20000, "VGA_RGB_LIGHTING"},
    {0x30000, "DISPLAY_RGB_LIGHTING"},
    {0x40000, "HEADSET_RGB_LIGHTING"},
    {0x50000, "MICROPHONE_RGB_LIGHTING"},
    {0x60000, "EXTERNAL_HARD_DRIVER_RGB_LIGHTING"},
    {0x61000, "EXTERNAL_BLUE_RAY_RGB_LIGHTING"},
    {0x70000, "DRAM_RGB_LIGHTING"},
    {0x80000, "KEYBOARD_RGB_LIGHTING"},
    {0x81000, "NB_KEYBOARD_RGB_LIGHTING"},
    {0x81001, "NB_KEYBOARD_RGB_LED_LIGHTING"},
    {0x90000, "MOUSE_RGB_LIGHTING"},
    {0xB0000, "CHASSIS_RGB_LIGHTING"},
    {0xC0000, "PROJECTOR_RGB_LIGHTING"},
    {0xD0000, "FAN_RGB_LIGHTING"},
};

// Every numeric field passes through a double, so 64-bit effect fields above 2^53 are rounded: a
// sign-extended -1, 18446744073709551615, arrives as 18446744073709551616.
Napi::Value number(Napi::Env env, double value) { return Napi::Number::New(env, value); }

Napi::Value text(Napi::Env env, const std::string& value) { return Napi::String::New(env, value); }


// Failures are left pending by node-addon-api; the caller goes on regardless.
void set(Napi::Object& object, const char* key, const Napi::Value& value) {
  (void)object.Set(key, value);
}
}  // namespace

// A linear scan for an exact match: 0x81001 finds its own entry, while 0x81002 reads as "UNKNOWN".
const char* device_type_name(uint32_t type) {
  for (const type_name& t : kTypeNames)
    if (t.type == type) return t.name;
  return "UNKNOWN";
}

// Some keys differ from the field names: fwinfo becomes fw_info and, in effect_to_js,
// synchronizable becomes synchronized.
Napi::Object device_to_js(Napi::Env env, const device_caps& caps) {
  Napi::Object o = Napi::Object::New(env);
  set(o, "version", text(env, caps.version));
  set(o, "type", number(env, caps.type));
  set(o, "typestr", Napi::String::New(env, device_type_name(caps.type)));
  set(o, "smb_idx", number(env, caps.smb_idx));
  set(o, "name", text(env, caps.name));
  set(o, "model", text(env, caps.model));
  set(o, "fw_info", text(env, caps.fwinfo));
  set(o, "id", number(env, caps.id));
  set(o, "layout", layout_to_js(env, caps));
  Napi::Array effects = Napi::Array::New(env);
  for (size_t i = 0; i < caps.effects.size(); ++i)
    (void)effects.Set(uint32_t(i), effect_to_js(env, caps.effects[i]));
  set(o, "effects", effects);
  set(o, "xml", text(env, caps.xml));
  return o;
}

Napi::Object layout_to_js(Napi::Env env, const device_caps& caps) {
  Napi::Object o = Napi::Object::New(env);
  set(o, "ledCount", number(env, caps.led_count));
  set(o, "width", number(env, caps.width));
  set(o, "height", number(env, caps.height));
  Napi::Array names = Napi::Array::New(env);
  for (size_t i = 0; i < caps.led_names.size(); ++i)
    (void)names.Set(uint32_t(i), text(env, caps.led_names[i]));
  set(o, "ledNames", names);
  return o;
}

Napi::Object effect_to_js(Napi::Env env, const effect_caps& effect) {
  Napi::Object o = Napi::Object::New(env);
  set(o, "name", text(env, effect.name));
  set(o, "id", number(env, effect.id));
  set(o, "synchronized", number(env, effect.synchronizable));
  set(o, "direction_supported", number(env, effect.direction_supported));
  set(o, "speed_supported", number(env, effect.speed_supported));
  set(o, "default_speed", number(env, double(effect.default_speed)));
  set(o, "default_direction", number(env, double(effect.default_direction)));
  set(o, "max_speed", number(env, double(effect.max_speed)));
  set(o, "max_direction", number(env, double(effect.max_direction)));
  return o;
}

memory_module_texts copy_memory_modules(const memory_module_list& modules) {
  memory_module_texts out(modules.size());
  // A null entry becomes an empty string; any other is read as a zero-terminated UTF-16 string, so
  // it ends at its first zero unit.
  for (size_t m = 0; m < modules.size(); ++m)
    for (bstr text : modules[m])
      out[m].emplace_back(text ? reinterpret_cast<const char16_t*>(text) : u"");
  return out;
}

Napi::Object memory_module_to_js(Napi::Env env, const std::vector<std::u16string>& module) {
  Napi::Object o = Napi::Object::New(env);
  // i + 1 < size keeps the loop inside the vector, even for an empty one. With 5 strings the pairs
  // are 0-1 and 2-3, and string 4 is dropped. A repeated name keeps the later value.
  for (size_t i = 0; i + 1 < module.size(); i += 2)
    (void)o.Set(Napi::String::New(env, module[i]), Napi::String::New(env, module[i + 1]));
  return o;
}

std::vector<Napi::Object> memory_modules_to_js(Napi::Env env, const memory_module_texts& modules) {
  std::vector<Napi::Object> out;
  out.reserve(modules.size());
  for (const auto& module : modules) out.push_back(memory_module_to_js(env, module));
  return out;
}
