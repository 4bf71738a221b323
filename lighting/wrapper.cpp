// Registration of the "ziz_ori" Node-API module with its host.
#include <node_api.h>

namespace {
napi_value module_init_thunk(napi_env, napi_value exports) { return exports; }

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
