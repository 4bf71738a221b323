// Script functions that carry lighting work to the worker and collect its results. None
// of them waits; device calls happen only on the worker.
#pragma once
#include <napi.h>

Napi::Value SetEffect(const Napi::CallbackInfo& info);
Napi::Value Synchronize(const Napi::CallbackInfo& info);
Napi::Value SetEffectOptSpeed(const Napi::CallbackInfo& info);
Napi::Value SetEffectOptDiscrete(const Napi::CallbackInfo& info);
Napi::Value ResetSync(const Napi::CallbackInfo& info);
Napi::Value CheckStatus(const Napi::CallbackInfo& info);
