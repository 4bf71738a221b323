// What the worker asks of the system: COM, the lighting service, the memory modules
// from WMI, text conversion, the BSTR allocator's library and its own thread. Windows
// has the real one (win32_worker_platform); tests put their own in its place.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "lighting_service.h"
#include "os_thread.h"

// Per memory module: property name, value, next name, next value, ... (owned BSTRs).
using memory_module_list = std::vector<std::vector<bstr>>;

using sys_free_string_fn = void(ENE_CALL*)(bstr);

class worker_platform {
 public:
  virtual hresult co_initialize() = 0;
  virtual void co_uninitialize() = 0;
  // Creates the lighting service; any non-zero result means there is none.
  virtual hresult create_service(lighting_service** service) = 0;
  // Fills the list from WMI; what was read before a failure stays.
  virtual hresult query_memory_modules(memory_module_list& modules) = 0;
  virtual void free_string(bstr text) = 0;
  // "OleAut32.dll" and its "SysFreeString", which frees the capability texts.
  virtual void* load_oleaut32() = 0;
  virtual sys_free_string_fn find_sys_free_string(void* oleaut32) = 0;
  virtual void free_library(void* module) = 0;
  // The text up to its first NUL in the ANSI code page.
  virtual std::string wide_to_ansi(const ole_char* text) = 0;
  // How long the device search waits on the request queue before another attempt.
  virtual int device_list_wait_ms() { return 4703; }
  virtual bool start_thread(os_thread& out, void (*entry)(void*), void* arg) {
    return os_thread_start(out, entry, arg);
  }

 protected:
  ~worker_platform() = default;
};

#ifdef _WIN32
// The process's Windows platform.
worker_platform& win32_worker_platform();
#endif
