// The stand-in lighting service: a COM class object, the service and its devices,
// acting as the scenario says and logging every call. It refuses, and logs with
// "error=", what a real service would not accept: a call from a thread other than the
// one that created the service, any call after the service's last Release, a device
// Release the client never balanced with an AddRef, and, when the service is released,
// device references left over and capability texts never freed.
#include <windows.h>
#include <objbase.h>
#include <oleauto.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "call_log.h"
#include "inproc_server.h"
#include "scenario.h"
#include "service_ids.h"
#include "service_tables.h"
#include "text_watch.h"

namespace {
// These are declared here and defined below the classes, because the table lambdas call members of
// the complete classes, while the classes' com members already point at the tables.
extern const service_table kServiceTable;
extern const device_table kDeviceTable;

// Prints six-digit uppercase hex, comma separated; colors {0xFF0000, 0xFF} give [FF0000,0000FF],
// and a null array prints null whatever the count.
std::string colors_text(const UINT32* colors, UINT32 count) {
  if (!colors) return "null";
  std::string out = "[";
  for (UINT32 i = 0; i < count; ++i) {
    char hex[12];
    std::snprintf(hex, sizeof hex, "%s%06X", i ? "," : "", colors[i]);
    out += hex;
  }
  return out + "]";
}

// A refused call's logged reason and the HRESULT it returns.
struct refusal {
  const char* why;
  HRESULT result;
};
constexpr refusal kWrongThread = {"wrong-thread", RPC_E_WRONG_THREAD};
constexpr refusal kAfterRelease = {"called-after-release", RPC_E_DISCONNECTED};

// The rules every call on the service and its devices obeys.
struct call_rules {
  DWORD thread;        // the thread that created the service
  bool released;       // the service's last Release happened
  bool texts_watched;  // text_watch is on

  // Why the call is refused, or null.
  const refusal* refused() const {
    // The thread check comes first, so a call from another thread after release is logged as
    // wrong-thread.
    if (GetCurrentThreadId() != thread) return &kWrongThread;
    if (released) return &kAfterRelease;
    return nullptr;
  }
};

// Logs the arguments, if any, then the reason and code, and returns that code so callers can
// return it directly.
HRESULT log_refusal(const std::string& object, const std::string& call, const std::string& args,
                    const refusal& r) {
  log_call(object, call,
           (args.empty() ? "" : args + " ") + "error=" + r.why + " -> " + hex32(r.result));
  return r.result;
}

}  // namespace

// The classes are named outside the unnamed namespace: service_tables.h points at them.
class standin_device {
 public:
  // Each device keeps its own copy of its scenario but reads the service's rules by reference, so
  // the service's thread and released flag govern every device call.
  standin_device(int index, device_scenario s, const call_rules& rules, const void* text_owner)
      : name_("device" + std::to_string(index)), s_(std::move(s)), rules_(rules),
        text_owner_(text_owner) {}

  // The object handed to clients; its table forwards each slot back to this device.
  device_object com{&kDeviceTable, this};
  const std::string& name() const { return name_; }
  LONG references() const { return refs_; }

  // A device answers no interface, whatever iid is asked, unless the call is refused first.
  HRESULT query_interface(void** out) {
    if (const refusal* why = rules_.refused()) return refuse("QueryInterface", "", why);
    if (out) *out = nullptr;
    log_call(name_, "QueryInterface", "-> E_NOINTERFACE");
    return E_NOINTERFACE;
  }

  // The service holds one reference; the client may add its own and must balance them.
  ULONG add_ref() {
    // A refused AddRef or Release leaves the count unchanged and reports the current count.
    if (const refusal* why = rules_.refused()) return refuse("AddRef", "", why), ULONG(refs_);
    log_call(name_, "AddRef", "-> " + std::to_string(++refs_));
    return ULONG(refs_);
  }
  ULONG release() {
    if (const refusal* why = rules_.refused()) return refuse("Release", "", why), ULONG(refs_);
    // Count 1 is the service's own reference, so a client Release that would drop it is logged and
    // ignored; a device is never destroyed here.
    if (refs_ == 1) {
      log_call(name_, "Release", "error=device-released-too-often -> 1");
      return 1;
    }
    log_call(name_, "Release", "-> " + std::to_string(--refs_));
    return ULONG(refs_);
  }

  // When texts are watched, the text is allocated under the service's address so check_at_release
  // can count the ones never freed. The text is handed out even when the scripted result is a
  // failure.
  HRESULT capability_xml(BSTR* xml) {
    if (const refusal* why = rules_.refused()) return refuse("capability_xml", "", why);
    if (!xml) return finish("capability_xml", "xml=null", E_POINTER);
    *xml = s_.xml_null ? nullptr
                       : rules_.texts_watched ? text_watch_alloc(text_owner_, s_.xml.c_str())
                                              : SysAllocString(s_.xml.c_str());
    return finish("capability_xml",
                  s_.xml_null ? "text=null" : "text=" + std::to_string(s_.xml.size()),
                  next("capability_xml"));
  }

  HRESULT set_effect(UINT32 effect_id, const UINT32* colors, UINT32 count) {
    return effect_call("set_effect", "effect=" + std::to_string(effect_id), colors, count);
  }

  HRESULT synchronize(UINT32 effect_id, UINT64 position) {
    const std::string args =
        "effect=" + std::to_string(effect_id) + " position=" + std::to_string(position);
    // Arguments are formatted before the rule check so refusals log them too.
    if (const refusal* why = rules_.refused()) return refuse("synchronize", args, why);
    return finish("synchronize", args, next("synchronize"));
  }

  HRESULT set_effect_opt_speed(UINT32 effect_id, const UINT32* colors, UINT32 count, INT32 speed,
                               UINT32 direction) {
    return effect_call("set_effect_opt_speed",
                       "effect=" + std::to_string(effect_id) + " speed=" + std::to_string(speed) +
                           " direction=" + std::to_string(direction),
                       colors, count);
  }

  HRESULT set_effect_opt_discrete(UINT32 effect_id, const UINT32* colors, UINT32 count,
                                  INT32 speed, UINT32 direction, UINT32 specify_led) {
    return effect_call("set_effect_opt_discrete",
                       "effect=" + std::to_string(effect_id) + " speed=" + std::to_string(speed) +
                           " direction=" + std::to_string(direction) +
                           " led=" + std::to_string(specify_led),
                       colors, count);
  }

 private:
  HRESULT refuse(const char* call, const std::string& args, const refusal* why) {
    return log_refusal(name_, call, args, *why);
  }

  // Shared by the three effect methods; a null colors array is accepted only with count 0.
  HRESULT effect_call(const char* method, const std::string& args, const UINT32* colors,
                      UINT32 count) {
    const std::string text = args + " colors=" + colors_text(colors, count);
    if (const refusal* why = rules_.refused()) return refuse(method, text, why);
    if (!colors && count) return finish(method, text + " error=colors-missing", E_POINTER);
    return finish(method, text, next(method));
  }

  // Returns the method's scripted results in call order and repeats the last once they run out.
  // Results 1 2 give 1, 2, 2, 2, and an unscripted method gives S_OK.
  HRESULT next(const std::string& method) {
    auto it = s_.results.find(method);
    if (it == s_.results.end() || it->second.empty()) return S_OK;
    size_t& i = calls_[method];
    const HRESULT hr = it->second[std::min(i, it->second.size() - 1)];
    ++i;
    return hr;
  }

  // The scripted delay runs inside the call, before the log line is written.
  HRESULT finish(const std::string& method, const std::string& text, HRESULT hr) {
    auto delay = s_.delays.find(method);
    if (delay != s_.delays.end()) Sleep(delay->second);
    log_call(name_, method, text + " -> " + hex32(hr));
    return hr;
  }

  std::string name_;
  device_scenario s_;
  // The service owns its devices, so these rules outlive every device.
  const call_rules& rules_;
  const void* text_owner_;
  // Starts at 1 for the service's own reference.
  LONG refs_ = 1;
  // Per-method call counts that index into the scripted results.
  std::map<std::string, size_t> calls_;
};

class standin_service {
 public:
  // text_watch_start decides once, for this service's life, whether capability texts are tracked;
  // a failure's reason is logged.
  explicit standin_service(scenario s) : s_(std::move(s)) {
    std::string why;
    rules_ = {GetCurrentThreadId(), false, text_watch_start(why)};
    log_call("factory", "text_watch", rules_.texts_watched ? "on" : "off reason=" + why);
    for (size_t i = 0; i < s_.devices.size(); ++i)
      devices_.emplace_back(new standin_device(int(i), s_.devices[i], rules_, this));
  }

  service_object com{&kServiceTable, this};

  // IUnknown and the service interface both return the same object and add a reference without a
  // log line; other iids log E_NOINTERFACE.
  HRESULT query_interface(const GUID* iid, void** out) {
    if (const refusal* why = rules_.refused()) return refuse("QueryInterface", why);
    if (!out || !iid) return E_POINTER;
    if (IsEqualGUID(*iid, IID_IUnknown) ||
        IsEqualGUID(*iid, standin_ids().service_interface)) {
      *out = &com;
      // The factory's creation goes through here, so with refs_ starting at 0 the client's first
      // reference comes from this line.
      ++refs_;
      return S_OK;
    }
    *out = nullptr;
    log_call("service", "QueryInterface", "-> E_NOINTERFACE");
    return E_NOINTERFACE;
  }

  ULONG add_ref() {
    // A refused AddRef or Release returns 0.
    if (const refusal* why = rules_.refused()) return refuse("AddRef", why), 0;
    log_call("service", "AddRef", "-> " + std::to_string(++refs_));
    return ULONG(refs_);
  }

  ULONG release() {
    if (const refusal* why = rules_.refused()) return refuse("Release", why), 0;
    // The leftover checks run once, when the count reaches 0; from then on released makes every
    // call on the service or its devices refuse, so refs_ never goes below 0.
    if (--refs_ == 0) {
      check_at_release();
      rules_.released = true;
    }
    log_call("service", "Release", "-> " + std::to_string(refs_));
    return ULONG(refs_);
  }

  // With devices null it answers a counting call; with an array it fills at most *count pointers
  // and returns fill_result.
  HRESULT get_devices(device_object** devices, UINT32* count) {
    if (const refusal* why = rules_.refused()) return refuse("get_devices", why);
    if (!count) {
      log_call("service", "get_devices", "count=null -> " + hex32(E_POINTER));
      return E_POINTER;
    }
    if (!devices) {
      // Takes one list entry per attempt, the last repeating: list 0x8000000A:0 0:2 answers the
      // first attempt with 0x8000000A and 0, and every later one with 0 and 2. With no list it
      // gives S_OK and the real device count.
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
    const UINT32 capacity = *count;
    // The count written back is never larger than the capacity. The pointers add no reference,
    // which is why each device should be back at 1 when the service is released.
    const UINT32 n = std::min<UINT32>(capacity, UINT32(devices_.size()));
    for (UINT32 i = 0; i < n; ++i) devices[i] = &devices_[i]->com;
    *count = n;
    log_call("service", "get_devices",
             "capacity=" + std::to_string(capacity) + " -> " + hex32(s_.fill_result) +
                 " count=" + std::to_string(n));
    return s_.fill_result;
  }

 private:
  HRESULT refuse(const char* call, const refusal* why) {
    return log_refusal("service", call, "", *why);
  }

  // What the client must have given back by the time it releases the service.
  void check_at_release() {
    // A device above 1 still holds client references, and the logged count is how many.
    for (const auto& d : devices_)
      if (d->references() != 1)
        log_call(d->name(), "references",
                 "error=device-reference-imbalance count=" + std::to_string(d->references() - 1));
    // Texts are counted under the service's address, the owner every device passes to
    // text_watch_alloc.
    if (rules_.texts_watched)
      if (const size_t n = text_watch_outstanding(this))
        log_call("service", "capability_texts",
                 "error=capability-text-not-freed count=" + std::to_string(n));
  }

  scenario s_;
  call_rules rules_{};
  LONG refs_ = 0;
  std::vector<std::unique_ptr<standin_device>> devices_;
  // The number of counting calls so far, which picks the list entry.
  size_t attempt_ = 0;
};

namespace {
// The tables: each slot forwards to the object's owner.
const service_table kServiceTable = {
    [](service_object* o, const GUID* iid, void** out) -> HRESULT {
      return o->owner->query_interface(iid, out);
    },
    [](service_object* o) -> ULONG { return o->owner->add_ref(); },
    [](service_object* o) -> ULONG { return o->owner->release(); },
    [](service_object* o, device_object** d, UINT32* n) -> HRESULT {
      return o->owner->get_devices(d, n);
    },
};

const device_table kDeviceTable = {
    [](device_object* o, const GUID*, void** out) -> HRESULT {
      return o->owner->query_interface(out);
    },
    [](device_object* o) -> ULONG { return o->owner->add_ref(); },
    [](device_object* o) -> ULONG { return o->owner->release(); },
    [](device_object* o, BSTR* xml) -> HRESULT { return o->owner->capability_xml(xml); },
    [](device_object* o, UINT32 e, const UINT32* c, UINT32 n) -> HRESULT {
      return o->owner->set_effect(e, c, n);
    },
    [](device_object* o, UINT32 e, UINT64 p) -> HRESULT { return o->owner->synchronize(e, p); },
    [](device_object* o, UINT32 e, const UINT32* c, UINT32 n, INT32 s, UINT32 d) -> HRESULT {
      return o->owner->set_effect_opt_speed(e, c, n, s, d);
    },
    [](device_object* o, UINT32 e, const UINT32* c, UINT32 n, INT32 s, UINT32 d,
       UINT32 led) -> HRESULT { return o->owner->set_effect_opt_discrete(e, c, n, s, d, led); },
};

// Services stay in memory until the DLL unloads (never), so that a call after the last
// Release is refused and logged instead of touching freed memory.
std::mutex g_pool_mutex;
// Services are added here and never removed.
std::vector<std::unique_ptr<standin_service>> g_pool;

// The scenario named by ORVEL_LIGHTING_SCENARIO; none means a service without devices.
HRESULT load_scenario(scenario& s) {
  wchar_t path[MAX_PATH];
  // An unset variable gives the default scenario. A path too long for the buffer or a file that
  // fails to parse makes creation fail with ERROR_BAD_FORMAT.
  const DWORD n = GetEnvironmentVariableW(L"ORVEL_LIGHTING_SCENARIO", path, MAX_PATH);
  if (n == 0) return S_OK;
  std::string error;
  if (n >= MAX_PATH || !read_scenario(path, s, error)) {
    log_call("factory", "scenario", "error=" + error);
    return HRESULT_FROM_WIN32(ERROR_BAD_FORMAT);
  }
  return S_OK;
}

class class_factory final : public static_class_factory {
  // Each creation reads the scenario afresh, so the file can change between creations. A failing
  // create_result stops creation before any service exists.
  HRESULT create(REFIID riid, void** out) override {
    scenario s;
    HRESULT hr = load_scenario(s);
    if (SUCCEEDED(hr)) hr = s.create_result;
    if (SUCCEEDED(hr)) {
      // The service is pooled before the query, so it stays in memory even when the query fails
      // and the client gets no reference.
      auto* service = new standin_service(std::move(s));
      {
        std::lock_guard<std::mutex> lock(g_pool_mutex);
        g_pool.emplace_back(service);
      }
      hr = service->query_interface(&riid, out);
    }
    log_call("factory", "CreateInstance", "-> " + hex32(hr));
    return hr;
  }
};

// The one factory for the DLL; its fixed reference counts keep COM from ever destroying it.
class_factory g_factory;
}  // namespace

extern "C" HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID clsid, REFIID riid, void** out) {
  // If either id text failed to parse, GUID_NULL is served, so the service's class id is refused
  // with CLASS_E_CLASSNOTAVAILABLE.
  const GUID& served = standin_ids().valid ? standin_ids().service_class : GUID_NULL;
  return class_object_for(g_factory, served, clsid, riid, out);
}

// Always S_FALSE, because pooled services must stay in memory.
extern "C" HRESULT STDAPICALLTYPE DllCanUnloadNow() { return S_FALSE; }

extern "C" HRESULT STDAPICALLTYPE DllRegisterServer() {
  // Registers the class under the same text the service publishes.
  return register_inproc_class(kServiceClassText);
}

extern "C" HRESULT STDAPICALLTYPE DllUnregisterServer() {
  return unregister_inproc_class(kServiceClassText);
}
