// The system-information module "Ostrafen".
#include "module_record.h"

namespace {
void module_init(v8::Local<v8::Object>, v8::Local<v8::Value>, void*) {}
}  // namespace

SUPPORT_MODULE(Ostrafen, module_init)
