// Plain script objects made from the worker's device data: one per device with its layout
// and effects, and one per memory module. A Node-API failure leaves its exception pending
// and the building goes on with the next property.
#pragma once
#include <napi.h>

#include <string>
#include <vector>

#include "device_caps.h"
#include "worker_platform.h"

Napi::Object device_to_js(Napi::Env env, const device_caps& caps);
Napi::Object layout_to_js(Napi::Env env, const device_caps& caps);
Napi::Object effect_to_js(Napi::Env env, const effect_caps& effect);
// The memory modules' texts, copied so that building script objects (which may run script
// through setters) never reads the worker's list.
using memory_module_texts = std::vector<std::vector<std::u16string>>;
memory_module_texts copy_memory_modules(const memory_module_list& modules);

// One property per name/value pair; an unpaired last string is left out.
Napi::Object memory_module_to_js(Napi::Env env, const std::vector<std::u16string>& module);
std::vector<Napi::Object> memory_modules_to_js(Napi::Env env, const memory_module_texts& modules);

// The name of a device type; "UNKNOWN" for any type not in the table.
const char* device_type_name(uint32_t type);
