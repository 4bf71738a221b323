// Check_Init_Ack: takes the worker's acknowledgement and fills an object with the device
// objects and the module's status keys.
#pragma once
#include <napi.h>

#include <cstdint>

Napi::Value Check_Init_Ack(const Napi::CallbackInfo& info);

// Set the key on the object; false (with the host's exception pending) when that fails.
bool set_max_inflight_count(Napi::Object& object, const uint64_t& count);
bool set_can_use_debug_device(Napi::Object& object, Napi::Boolean value);

// The text "Nothiiiiiing!!!", reported as ENE_sample_XML.
extern const char* const ene_sample_xml;
