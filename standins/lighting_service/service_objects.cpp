// The stand-in lighting service: a COM class object, the service and its devices,
// acting as the scenario says and logging every call.
#include <windows.h>
#include <objbase.h>
#include <oleauto.h>

#include <memory>
#include <mutex>
#include <vector>

#include "call_log.h"
#include "lighting_service.h"
#include "scenario.h"

namespace {
// Objects stay in memory until the DLL unloads, so that a call after the last Release is
// logged as the error it is instead of touching freed memory.
std::mutex g_pool_mutex;
std::vector<std::unique_ptr<com_unknown, void (*)(com_unknown*)>> g_pool;

std::string colors_text(const uint32_t* colors, uint32_t count) {
  if (!colors) return "null";
  std::string out = "[";
  for (uint32_t i = 0; i < count; ++i) {
    char hex[12];
    std::snprintf(hex, sizeof hex, "%s%06X", i ? "," : "", colors[i]);
    out += hex;
  }
  return out + "]";
}

class standin_device final : public lighting_device {
 public:
  standin_device(int index, device_scenario s, const bool* service_released)
      : name_("device" + std::to_string(index)), s_(std::move(s)), released_(service_released) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override {
    log_call(name_, "QueryInterface", "-> E_NOINTERFACE");
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override {
    log_call(name_, "AddRef", "");
    return 1;
  }
  ULONG STDMETHODCALLTYPE Release() override {
    log_call(name_, "Release", "");
    return 1;
  }

  hresult ENE_CALL dev_get_capability_xml(bstr* xml) override {
    if (!xml) return finish("capability_xml", "xml=null", E_POINTER);
    *xml = s_.xml_null ? nullptr : SysAllocString(s_.xml.c_str());
    return finish("capability_xml", s_.xml_null ? "text=null" : "text=" + std::to_string(s_.xml.size()),
                  next("capability_xml"));
  }

  hresult ENE_CALL dev_set_effect(uint32_t effect_id, uint32_t* colors, uint32_t count) override {
    return effect_call("set_effect", "effect=" + std::to_string(effect_id), colors, count);
  }

  hresult ENE_CALL dev_synchronize(uint32_t effect_id, uint64_t position) override {
    return finish("synchronize",
                  "effect=" + std::to_string(effect_id) + " position=" + std::to_string(position),
                  next("synchronize"));
  }

  hresult ENE_CALL dev_set_effect_opt_speed(uint32_t effect_id, uint32_t* colors, uint32_t count,
                                            int32_t speed, uint32_t direction) override {
    return effect_call("set_effect_opt_speed",
                       "effect=" + std::to_string(effect_id) + " speed=" + std::to_string(speed) +
                           " direction=" + std::to_string(direction),
                       colors, count);
  }

  hresult ENE_CALL dev_set_effect_opt_discrete(uint32_t effect_id, uint32_t* colors,
                                               uint32_t count, int32_t speed, uint32_t direction,
                                               uint32_t specify_led) override {
    return effect_call("set_effect_opt_discrete",
                       "effect=" + std::to_string(effect_id) + " speed=" + std::to_string(speed) +
                           " direction=" + std::to_string(direction) +
                           " led=" + std::to_string(specify_led),
                       colors, count);
  }

 private:
  hresult effect_call(const char* method, const std::string& args, uint32_t* colors,
                      uint32_t count) {
    const std::string text = args + " colors=" + colors_text(colors, count);
    if (!colors && count) return finish(method, text + " error=colors-missing", E_POINTER);
    return finish(method, text, next(method));
  }

  HRESULT next(const std::string& method) {
    auto it = s_.results.find(method);
    if (it == s_.results.end() || it->second.empty()) return S_OK;
    size_t& i = calls_[method];
    const HRESULT hr = it->second[std::min(i, it->second.size() - 1)];
    ++i;
    return hr;
  }

  HRESULT finish(const std::string& method, const std::string& text, HRESULT hr) {
    if (*released_) {
      hr = RPC_E_DISCONNECTED;
      log_call(name_, method, text + " error=service-released -> " + hex32(hr));
      return hr;
    }
    auto delay = s_.delays.find(method);
    if (delay != s_.delays.end()) Sleep(delay->second);
    log_call(name_, method, text + " -> " + hex32(hr));
    return hr;
  }

  std::string name_;
  device_scenario s_;
  const bool* released_;
  std::map<std::string, size_t> calls_;
};

class standin_service final : public lighting_service {
 public:
  explicit standin_service(scenario s) : s_(std::move(s)) {
    for (size_t i = 0; i < s_.devices.size(); ++i)
      devices_.emplace_back(new standin_device(int(i), s_.devices[i], &released_));
  }

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    if (IsEqualGUID(riid, IID_IUnknown) || IsEqualGUID(riid, iid_lighting_service)) {
      *out = static_cast<lighting_service*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    log_call("service", "QueryInterface", "-> E_NOINTERFACE");
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override {
    const LONG n = InterlockedIncrement(&refs_);
    log_call("service", "AddRef", "-> " + std::to_string(n));
    return ULONG(n);
  }
  ULONG STDMETHODCALLTYPE Release() override {
    const LONG n = InterlockedDecrement(&refs_);
    if (n < 0) log_call("service", "Release", "error=released-too-often");
    if (n == 0) released_ = true;
    log_call("service", "Release", "-> " + std::to_string(n));
    return ULONG(n < 0 ? 0 : n);
  }

  hresult ENE_CALL svc_get_devices(lighting_device** devices, uint32_t* count) override {
    if (!count) {
      log_call("service", "get_devices", "count=null -> " + hex32(E_POINTER));
      return E_POINTER;
    }
    if (!devices) {
      const list_answer a = s_.list.empty()
                                ? list_answer{S_OK, UINT32(devices_.size())}
                                : s_.list[std::min(attempt_, s_.list.size() - 1)];
      log_call("service", "get_devices",
               "attempt=" + std::to_string(attempt_) + " devices=null -> " + hex32(a.result) +
                   " count=" + std::to_string(a.count));
      ++attempt_;
      *count = a.count;
      return a.result;
    }
    const uint32_t capacity = *count;
    const uint32_t n = std::min<uint32_t>(capacity, uint32_t(devices_.size()));
    for (uint32_t i = 0; i < n; ++i) devices[i] = devices_[i].get();
    *count = n;
    log_call("service", "get_devices",
             "capacity=" + std::to_string(capacity) + " -> " + hex32(s_.fill_result) +
                 " count=" + std::to_string(n));
    return s_.fill_result;
  }

 private:
  LONG refs_ = 0;
  bool released_ = false;
  scenario s_;
  std::vector<std::unique_ptr<standin_device>> devices_;
  size_t attempt_ = 0;
};

void destroy_service(com_unknown* p) { delete static_cast<standin_service*>(static_cast<lighting_service*>(p)); }

// The scenario named by ORVEL_LIGHTING_SCENARIO; none means a service without devices.
HRESULT load_scenario(scenario& s) {
  wchar_t path[MAX_PATH];
  const DWORD n = GetEnvironmentVariableW(L"ORVEL_LIGHTING_SCENARIO", path, MAX_PATH);
  if (n == 0) return S_OK;
  std::string error;
  if (n >= MAX_PATH || !read_scenario(path, s, error)) {
    log_call("factory", "scenario", "error=" + error);
    return HRESULT_FROM_WIN32(ERROR_BAD_FORMAT);
  }
  return S_OK;
}

class class_factory final : public IClassFactory {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
    if (IsEqualGUID(riid, IID_IUnknown) || IsEqualGUID(riid, IID_IClassFactory)) {
      *out = static_cast<IClassFactory*>(this);
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }

  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID riid, void** out) override {
    if (!out) return E_POINTER;
    *out = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    scenario s;
    HRESULT hr = load_scenario(s);
    if (SUCCEEDED(hr)) hr = s.create_result;
    if (SUCCEEDED(hr)) {
      auto* service = new standin_service(std::move(s));
      {
        std::lock_guard<std::mutex> lock(g_pool_mutex);
        g_pool.emplace_back(service, destroy_service);
      }
      hr = service->QueryInterface(riid, out);
    }
    log_call("factory", "CreateInstance", "-> " + hex32(hr));
    return hr;
  }
  HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }
};

class_factory g_factory;
HMODULE g_module;

const wchar_t* class_key_path() {
  static wchar_t path[128];
  wchar_t clsid[40];
  StringFromGUID2(clsid_lighting_service, clsid, 40);
  std::swprintf(path, 128, L"Software\\Classes\\CLSID\\%ls\\InprocServer32", clsid);
  return path;
}
}  // namespace

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, void*) {
  if (reason == DLL_PROCESS_ATTACH) g_module = instance;
  return TRUE;
}

extern "C" HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID clsid, REFIID riid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!IsEqualGUID(clsid, clsid_lighting_service)) return CLASS_E_CLASSNOTAVAILABLE;
  return g_factory.QueryInterface(riid, out);
}

extern "C" HRESULT STDAPICALLTYPE DllCanUnloadNow() { return S_FALSE; }

// Registers the class under HKLM (Wine ignores per-user classes) for this DLL's path.
extern "C" HRESULT STDAPICALLTYPE DllRegisterServer() {
  wchar_t dll[MAX_PATH];
  const DWORD n = GetModuleFileNameW(g_module, dll, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return E_FAIL;
  HKEY key;
  LONG rc = RegCreateKeyExW(HKEY_LOCAL_MACHINE, class_key_path(), 0, nullptr, 0, KEY_WRITE,
                            nullptr, &key, nullptr);
  if (rc != ERROR_SUCCESS) return HRESULT_FROM_WIN32(rc);
  const wchar_t both[] = L"Both";
  rc = RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(dll),
                      (n + 1) * sizeof(wchar_t));
  if (rc == ERROR_SUCCESS)
    rc = RegSetValueExW(key, L"ThreadingModel", 0, REG_SZ, reinterpret_cast<const BYTE*>(both),
                        sizeof both);
  RegCloseKey(key);
  return HRESULT_FROM_WIN32(rc);
}

extern "C" HRESULT STDAPICALLTYPE DllUnregisterServer() {
  const LONG rc = RegDeleteKeyW(HKEY_LOCAL_MACHINE, class_key_path());
  return rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND ? S_OK : HRESULT_FROM_WIN32(rc);
}
