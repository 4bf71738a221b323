// The "ziz_ori" Node-API module: registration with its host, the init function that
// exports the script functions and starts the worker, shutdown and clean-up.
#include <napi.h>

#include <mutex>

#include "effect_requests.h"
#include "init_ack.h"
#include "script_side.h"
#include "mono_clock.h"
#include "worker.h"

namespace {
// Serialises starting and stopping the worker between environments on different threads.
std::mutex g_start_mutex;

Napi::Value TriggerShutdown(const Napi::CallbackInfo& info) {
  Napi::Env env = info.Env();
  if (!owns_worker(env) || trigger_shutdown(g_module)) return env.Null();
  return Napi::Boolean::New(env, false);  // the request queue is full: call again later
}

void env_cleanup_hook(void* data) {
  std::lock_guard<std::mutex> lock(g_start_mutex);
  worker_stop(static_cast<module_state*>(data));
  release_held_results();
  set_worker_owner(nullptr);
}

// Starts the worker for this environment unless one runs already (for this or another
// environment, which keeps it; this one then has none).
void start_worker(napi_env env) {
  std::lock_guard<std::mutex> lock(g_start_mutex);
  if (g_module.context) return;
  timer_setup();
  if (worker_start(g_module, win32_worker_platform()) != 0) return;
  if (napi_add_env_cleanup_hook(env, env_cleanup_hook, &g_module) != napi_ok) {
    worker_stop(&g_module);  // nothing would stop it at teardown
    g_module.main_state = WORKER_NO_THREAD;
    return;
  }
  set_worker_owner(env);
}

Napi::Object module_init(Napi::Env env, Napi::Object exports) {
  (void)exports.Set("SetEffect", Napi::Function::New<SetEffect>(env, "SetEffect"));
  (void)exports.Set("Synchronize", Napi::Function::New<Synchronize>(env, "Synchronize"));
  (void)exports.Set("SetEffectOptSpeed",
                    Napi::Function::New<SetEffectOptSpeed>(env, "SetEffectOptSpeed"));
  (void)exports.Set("SetEffectOptDiscrete",
                    Napi::Function::New<SetEffectOptDiscrete>(env, "SetEffectOptDiscrete"));
  (void)exports.Set("ResetSync", Napi::Function::New<ResetSync>(env, "ResetSync"));
  (void)exports.Set("CheckStatus", Napi::Function::New<CheckStatus>(env, "CheckStatus"));
  (void)exports.Set("TriggerShutdown",
                    Napi::Function::New<TriggerShutdown>(env, "TriggerShutdown"));
  (void)exports.Set("Check_Init_Ack", Napi::Function::New<Check_Init_Ack>(env, "Check_Init_Ack"));
  (void)exports.Set("acktest", Napi::String::New(env, "nope"));
  start_worker(env);
  return exports;
}

napi_value module_init_thunk(napi_env env, napi_value exports) {
  return module_init(Napi::Env(env), Napi::Object(env, exports));
}

napi_module module_record = {
    1,        // module version
    0,        // flags
    __FILE__, // file name
    module_init_thunk,
    "ziz_ori",
    nullptr,
    {nullptr, nullptr, nullptr, nullptr},
};

// Runs while the DLL loads.
void register_module() { napi_module_register(&module_record); }

struct load_time_registration {
  load_time_registration() { register_module(); }
} registration;
}  // namespace

// Points at the load-time initialiser, as the host's module convention expects.
extern "C" {
__declspec(dllexport) void (*_register_ziz_ori_)() = register_module;
}
