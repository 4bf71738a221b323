// The worker's platform on Windows: the real COM, WMI and code-page calls.
#include <windows.h>
#include <objbase.h>
#include <oleauto.h>

#include "memory_modules.h"
#include "worker_platform.h"

namespace {
// Each method calls the Windows API directly and passes its result through unchanged.
class win32_platform final : public worker_platform {
 public:
  // Any non-zero answer, including one saying that COM was already initialised, goes back as is.
  hresult co_initialize() override { return CoInitialize(nullptr); }
  void co_uninitialize() override { CoUninitialize(); }

  hresult create_service(lighting_service** service) override {
    // Only an in-process server is asked for.
    return CoCreateInstance(clsid_lighting_service, nullptr, CLSCTX_INPROC_SERVER,
                            iid_lighting_service, reinterpret_cast<void**>(service));
  }

  hresult query_memory_modules(memory_module_list& modules) override {
    return ::query_memory_modules(modules);
  }

  void free_string(bstr text) override { SysFreeString(text); }

  void* load_oleaut32() override {
    // Only the system directory and the application's directory are searched.
    return LoadLibraryExA("OleAut32.dll", nullptr,
                          LOAD_LIBRARY_SEARCH_SYSTEM32 | LOAD_LIBRARY_SEARCH_APPLICATION_DIR);
  }

  sys_free_string_fn find_sys_free_string(void* oleaut32) override {
    return reinterpret_cast<sys_free_string_fn>(reinterpret_cast<void*>(
        GetProcAddress(static_cast<HMODULE>(oleaut32), "SysFreeString")));
  }

  void free_library(void* module) override { FreeLibrary(static_cast<HMODULE>(module)); }

  std::string wide_to_ansi(const ole_char* text) override {
    // The first call asks for the size including the NUL. A size of 1 is an empty text and 0 a
    // failed conversion; both give an empty string. L"ab" gives 3 and ends up as 2 characters.
    const int size = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1) return std::string();
    std::string out(size_t(size), '\0');
    WideCharToMultiByte(CP_ACP, 0, text, -1, &out[0], size, nullptr, nullptr);
    out.resize(size_t(size - 1));  // without the terminating NUL
    return out;
  }
};
}  // namespace

// One instance for the process, built on the first call.
worker_platform& win32_worker_platform() {
  static win32_platform platform;
  return platform;
}
