// Registration shared by the support modules: a module record of version 64 handed
// to the host from a load-time initialiser, whose address is exported as
// _register_<name>_.
#pragma once
#include <node.h>

#ifdef _WIN32
#define SUPPORT_EXPORT __declspec(dllexport)
#else
#define SUPPORT_EXPORT __attribute__((visibility("default")))
#endif

namespace support {
constexpr int kModuleVersion = 64;

// Fills the record for the host's module list.
node::node_module make_module_record(const char* file, node::addon_register_func init,
                                     const char* name);
}  // namespace support

#if defined(_MSC_VER)
// The exported pointer itself sits in the run-time library's table of static initialisers
// (.CRT$XCU), so the DLL's start-up calls RegisterModule while the DLL loads.
#pragma section(".CRT$XCU", read)
#define SUPPORT_MODULE(name, init)                                                \
  namespace {                                                                     \
  node::node_module name##_module =                                               \
      support::make_module_record(__FILE__, init, #name);                         \
  void RegisterModule() { node_module_register(&name##_module); }                 \
  }                                                                               \
  extern "C" {                                                                    \
  SUPPORT_EXPORT __declspec(allocate(".CRT$XCU")) void (*_register_##name##_)() = \
      RegisterModule;                                                             \
  }
#else
#define SUPPORT_MODULE(name, init)                                                \
  namespace {                                                                     \
  node::node_module name##_module =                                               \
      support::make_module_record(__FILE__, init, #name);                         \
  void RegisterModule() { node_module_register(&name##_module); }                 \
  struct name##_load_time_registration {                                          \
    name##_load_time_registration() { RegisterModule(); }                         \
  } name##_registration;                                                          \
  }                                                                               \
  extern "C" {                                                                    \
  SUPPORT_EXPORT void (*_register_##name##_)() = RegisterModule;                  \
  }
#endif
