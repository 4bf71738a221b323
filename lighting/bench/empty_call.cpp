// A Node-API module with one function that does nothing: the baseline the module
// benchmark measures its calls against, in the same process and run.
#include <napi.h>

namespace {
Napi::Value Empty(const Napi::CallbackInfo& info) { return info.Env().Undefined(); }

Napi::Object init(Napi::Env env, Napi::Object exports) {
  (void)exports.Set("Empty", Napi::Function::New<Empty>(env, "Empty"));
  return exports;
}
}  // namespace

NODE_API_MODULE(bench_empty, init)
