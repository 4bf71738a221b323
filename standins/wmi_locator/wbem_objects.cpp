// The stand-in WMI locator: an in-process IWbemLocator whose services answer the
// enumeration of Win32_PhysicalMemory in the local default namespace with a scenario's
// memory modules. Every call is logged; arguments other than the ones a local query of
// that class passes are refused and logged with "error=", and so is any other call.
#include <windows.h>
#include <objbase.h>
#include <oleauto.h>
#include <wbemcli.h>

#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "call_log.h"
#include "inproc_server.h"
#include "memory_scenario.h"

namespace {
using modules_ptr = std::shared_ptr<const std::vector<memory_module>>;

std::string narrow(const wchar_t* text) {
  if (!text) return "null";
  std::string out;
  for (; *text; ++text) out.push_back(*text < 128 ? char(*text) : '?');
  return out;
}

// Reference counting, the log line of the last Release, and the refusal of calls the
// stand-in does not serve.
class wbem_object {
 public:
  virtual ~wbem_object() = default;

 protected:
  // name_ begins every log line the object writes, for example "wmi_services" or "wmi_module2".
  explicit wbem_object(std::string name) : name_(std::move(name)) {}
  ULONG add() { return ULONG(InterlockedIncrement(&refs_)); }
  // The new count is kept in a local because the object may already be deleted when it is
  // returned. Only the last Release is logged.
  ULONG drop() {
    const LONG n = InterlockedDecrement(&refs_);
    if (n == 0) {
      log_call(name_, "Release", "-> 0");
      delete this;
    }
    return ULONG(n);
  }
  // refuse and answer both log "<args> -> <hr>" and pass hr back unchanged. refuse also puts the
  // "error=" marker before the reason.
  HRESULT refuse(const char* call, const std::string& why, HRESULT hr) {
    log_call(name_, call, "error=" + why + " -> " + hex32(hr));
    return hr;
  }
  HRESULT unsupported(const char* call) { return refuse(call, "unsupported", WBEM_E_NOT_SUPPORTED); }
  HRESULT answer(const char* call, const std::string& args, HRESULT hr) {
    log_call(name_, call, args + " -> " + hex32(hr));
    return hr;
  }
  std::string name_;

 private:
  // The count starts at 1 because that reference belongs to whoever called new. Creators hand the
  // object out, or release it, without an AddRef first.
  LONG refs_ = 1;
};

// One Win32_PhysicalMemory instance: the system properties, then the scenario's.
class module_object final : public IWbemClassObject, wbem_object {
 public:
  // index only names the object in the log, so module 0 logs as wmi_module0. The module is copied
  // into m_, and __GENUS and __CLASS are then put in front of the scenario's properties.
  module_object(size_t index, const memory_module& m)
      : wbem_object("wmi_module" + std::to_string(index)), m_(m) {
    const memory_property system[] = {
        {L"__GENUS", memory_property::number, L"2", CIM_SINT32},
        {L"__CLASS", memory_property::string, L"Win32_PhysicalMemory", CIM_STRING}};
    m_.properties.insert(m_.properties.begin(), std::begin(system), std::end(system));
  }

  // Only IUnknown and IWbemClassObject are answered, both with the same pointer. A success adds
  // the reference the caller must release.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (IsEqualGUID(iid, IID_IUnknown) || IsEqualGUID(iid, IID_IWbemClassObject)) {
      *out = static_cast<IWbemClassObject*>(this);
      add();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return add(); }
  ULONG STDMETHODCALLTYPE Release() override { return drop(); }

  HRESULT STDMETHODCALLTYPE GetNames(LPCWSTR qualifier, LONG flags, VARIANT* qualifier_value,
                                     SAFEARRAY** names) override {
    // Only the plain call that lists every property is served: no qualifier filter, flags 0, and a
    // place for the array.
    if (qualifier || flags != 0 || qualifier_value || !names)
      return refuse("GetNames", "unexpected-argument", WBEM_E_INVALID_PARAMETER);
    *names = nullptr;
    // *names is cleared first, so the failing scenario leaves the caller no array.
    if (m_.names_fail) return answer("GetNames", "", WBEM_E_FAILED);
    // The array holds one BSTR per property, system ones included, with lower bound 0. A module
    // with three scenario properties yields count=5.
    SAFEARRAY* array = SafeArrayCreateVector(VT_BSTR, 0, ULONG(m_.properties.size()));
    if (!array) return answer("GetNames", "", WBEM_E_OUT_OF_MEMORY);
    for (LONG i = 0; i < LONG(m_.properties.size()); ++i) {
      BSTR name = SysAllocString(m_.properties[size_t(i)].name.c_str());
      SafeArrayPutElement(array, &i, name);  // copies the text
      SysFreeString(name);
    }
    *names = array;
    return answer("GetNames", "count=" + std::to_string(m_.properties.size()), S_OK);
  }

  HRESULT STDMETHODCALLTYPE Get(LPCWSTR name, LONG flags, VARIANT* value, CIMTYPE* type,
                                LONG* flavor) override {
    // Only name and flags 0 are required; value, type and flavor are each filled only when given.
    if (!name || flags != 0) return refuse("Get", "unexpected-argument", WBEM_E_INVALID_PARAMETER);
    for (const memory_property& p : m_.properties) {
      // Names match without regard to case, and the first match wins. A scenario property named
      // __CLASS is therefore hidden behind the system one.
      if (lstrcmpiW(p.name.c_str(), name) != 0) continue;
      if (value) fill(p, *value);
      if (type) *type = p.cim_type;
      if (flavor) *flavor = WBEM_FLAVOR_ORIGIN_LOCAL;
      return answer("Get", "name=" + narrow(name), S_OK);
    }
    // On a miss, none of the outputs is written.
    return answer("Get", "name=" + narrow(name), WBEM_E_NOT_FOUND);
  }

  // Every remaining IWbemClassObject method is refused through unsupported, which logs
  // error=unsupported and returns WBEM_E_NOT_SUPPORTED.
  HRESULT STDMETHODCALLTYPE GetQualifierSet(IWbemQualifierSet**) override { return unsupported("GetQualifierSet"); }
  HRESULT STDMETHODCALLTYPE Put(LPCWSTR, LONG, VARIANT*, CIMTYPE) override { return unsupported("Put"); }
  HRESULT STDMETHODCALLTYPE Delete(LPCWSTR) override { return unsupported("Delete"); }
  HRESULT STDMETHODCALLTYPE BeginEnumeration(LONG) override { return unsupported("BeginEnumeration"); }
  HRESULT STDMETHODCALLTYPE Next(LONG, BSTR*, VARIANT*, CIMTYPE*, LONG*) override { return unsupported("Next"); }
  HRESULT STDMETHODCALLTYPE EndEnumeration() override { return unsupported("EndEnumeration"); }
  HRESULT STDMETHODCALLTYPE GetPropertyQualifierSet(LPCWSTR, IWbemQualifierSet**) override {
    return unsupported("GetPropertyQualifierSet");
  }
  HRESULT STDMETHODCALLTYPE Clone(IWbemClassObject**) override { return unsupported("Clone"); }
  HRESULT STDMETHODCALLTYPE GetObjectText(LONG, BSTR*) override { return unsupported("GetObjectText"); }
  HRESULT STDMETHODCALLTYPE SpawnDerivedClass(LONG, IWbemClassObject**) override { return unsupported("SpawnDerivedClass"); }
  HRESULT STDMETHODCALLTYPE SpawnInstance(LONG, IWbemClassObject**) override { return unsupported("SpawnInstance"); }
  HRESULT STDMETHODCALLTYPE CompareTo(LONG, IWbemClassObject*) override { return unsupported("CompareTo"); }
  HRESULT STDMETHODCALLTYPE GetPropertyOrigin(LPCWSTR, BSTR*) override { return unsupported("GetPropertyOrigin"); }
  HRESULT STDMETHODCALLTYPE InheritsFrom(LPCWSTR) override { return unsupported("InheritsFrom"); }
  HRESULT STDMETHODCALLTYPE GetMethod(LPCWSTR, LONG, IWbemClassObject**, IWbemClassObject**) override {
    return unsupported("GetMethod");
  }
  HRESULT STDMETHODCALLTYPE PutMethod(LPCWSTR, LONG, IWbemClassObject*, IWbemClassObject*) override {
    return unsupported("PutMethod");
  }
  HRESULT STDMETHODCALLTYPE DeleteMethod(LPCWSTR) override { return unsupported("DeleteMethod"); }
  HRESULT STDMETHODCALLTYPE BeginMethodEnumeration(LONG) override { return unsupported("BeginMethodEnumeration"); }
  HRESULT STDMETHODCALLTYPE NextMethod(LONG, BSTR*, IWbemClassObject**, IWbemClassObject**) override {
    return unsupported("NextMethod");
  }
  HRESULT STDMETHODCALLTYPE EndMethodEnumeration() override { return unsupported("EndMethodEnumeration"); }
  HRESULT STDMETHODCALLTYPE GetMethodQualifierSet(LPCWSTR, IWbemQualifierSet**) override {
    return unsupported("GetMethodQualifierSet");
  }
  HRESULT STDMETHODCALLTYPE GetMethodOrigin(LPCWSTR, BSTR*) override { return unsupported("GetMethodOrigin"); }

 private:
  // Texts and 64-bit numbers as BSTR, other numbers as 32-bit integers, null as VT_NULL.
  static void fill(const memory_property& p, VARIANT& v) {
    // "number Capacity 21 8589934592" comes out as the BSTR "8589934592". "number Speed <any type
    // but 20 or 21> 3200" comes out as VT_I4 3200. A string property is a BSTR whatever its
    // cim_type.
    VariantInit(&v);
    if (p.kind == memory_property::null_string) {
      V_VT(&v) = VT_NULL;
    } else if (p.kind == memory_property::string || p.cim_type == CIM_UINT64 ||
               p.cim_type == CIM_SINT64) {
      V_VT(&v) = VT_BSTR;
      V_BSTR(&v) = SysAllocString(p.value.c_str());
    } else {
      V_VT(&v) = VT_I4;
      // _wtol reads leading digits, so text that does not start with a number gives 0.
      V_I4(&v) = _wtol(p.value.c_str());
    }
  }

  // This is the instance's own copy of its module, system properties first. The scenario list
  // shared through modules_ is never changed by it.
  memory_module m_;
};

// Walks the shared module list once, from the start. Reset and Skip are refused, so a second pass
// needs a new enumerator from CreateInstanceEnum.
class module_enumerator final : public IEnumWbemClassObject, wbem_object {
 public:
  explicit module_enumerator(modules_ptr modules)
      : wbem_object("wmi_enumerator"), modules_(std::move(modules)) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (IsEqualGUID(iid, IID_IUnknown) || IsEqualGUID(iid, IID_IEnumWbemClassObject)) {
      *out = static_cast<IEnumWbemClassObject*>(this);
      add();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return add(); }
  ULONG STDMETHODCALLTYPE Release() override { return drop(); }

  // Hands out up to count instances; WBEM_S_FALSE when fewer were left.
  HRESULT STDMETHODCALLTYPE Next(LONG timeout, ULONG count, IWbemClassObject** objects,
                                 ULONG* returned) override {
    // objects and returned are required. timeout is only logged and never waited on.
    if (!objects || !returned) return refuse("Next", "unexpected-argument", WBEM_E_INVALID_PARAMETER);
    ULONG n = 0;
    // Each instance is made fresh, with the one reference that passes to the caller. next_
    // advances together with n. With two modules and count 1, successive calls return 1, 1, then 0
    // with WBEM_S_FALSE. A count of 0 returns 0 with WBEM_S_NO_ERROR.
    for (; n < count && next_ < modules_->size(); ++n, ++next_)
      objects[n] = new module_object(next_, (*modules_)[next_]);
    *returned = n;
    return answer("Next",
                  "timeout=" + std::to_string(timeout) + " count=" + std::to_string(count) +
                      " returned=" + std::to_string(n),
                  n == count ? WBEM_S_NO_ERROR : WBEM_S_FALSE);
  }

  HRESULT STDMETHODCALLTYPE Reset() override { return unsupported("Reset"); }
  HRESULT STDMETHODCALLTYPE NextAsync(ULONG, IWbemObjectSink*) override { return unsupported("NextAsync"); }
  HRESULT STDMETHODCALLTYPE Clone(IEnumWbemClassObject**) override { return unsupported("Clone"); }
  HRESULT STDMETHODCALLTYPE Skip(LONG, ULONG) override { return unsupported("Skip"); }

 private:
  modules_ptr modules_;
  // Index of the next module to hand out; it only ever moves forward.
  size_t next_ = 0;
};

// The services of the local default namespace; CoSetProxyBlanket reaches it as
// IClientSecurity.
class namespace_services final : public IWbemServices, public IClientSecurity, wbem_object {
 public:
  explicit namespace_services(modules_ptr modules)
      : wbem_object("wmi_services"), modules_(std::move(modules)) {}

  // IUnknown and IWbemServices give the IWbemServices base, and IClientSecurity gives the other
  // base. Either way the same object gains one reference.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (IsEqualGUID(iid, IID_IUnknown) || IsEqualGUID(iid, IID_IWbemServices)) {
      *out = static_cast<IWbemServices*>(this);
    } else if (IsEqualGUID(iid, IID_IClientSecurity)) {
      *out = static_cast<IClientSecurity*>(this);
    } else {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    add();
    return S_OK;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return add(); }
  ULONG STDMETHODCALLTYPE Release() override { return drop(); }

  // Accepts any blanket and only records it. The proxy argument is ignored, and identity is logged
  // as set or null but never read.
  HRESULT STDMETHODCALLTYPE SetBlanket(IUnknown*, DWORD authn, DWORD authz, OLECHAR* principal,
                                       DWORD level, DWORD impersonation, void* identity,
                                       DWORD capabilities) override {
    return answer("SetBlanket",
                  "authn=" + std::to_string(authn) + " authz=" + std::to_string(authz) +
                      " principal=" + narrow(principal) + " level=" + std::to_string(level) +
                      " impersonation=" + std::to_string(impersonation) +
                      " identity=" + (identity ? "set" : "null") +
                      " capabilities=" + std::to_string(capabilities),
                  S_OK);
  }
  // Of IClientSecurity, only SetBlanket is served; querying or copying the proxy is refused.
  HRESULT STDMETHODCALLTYPE QueryBlanket(IUnknown*, DWORD*, DWORD*, OLECHAR**, DWORD*, DWORD*,
                                         void**, DWORD*) override {
    return unsupported("QueryBlanket");
  }
  HRESULT STDMETHODCALLTYPE CopyProxy(IUnknown*, IUnknown**) override { return unsupported("CopyProxy"); }

  HRESULT STDMETHODCALLTYPE CreateInstanceEnum(const BSTR class_name, LONG flags,
                                               IWbemContext* context,
                                               IEnumWbemClassObject** out) override {
    // context must be null, while flags are logged in hex but not checked. *out is cleared only
    // after out is known to be non-null.
    if (!out || context) return refuse("CreateInstanceEnum", "unexpected-argument", WBEM_E_INVALID_PARAMETER);
    *out = nullptr;
    const std::string args = "class=" + narrow(class_name) + " flags=" + hex32(flags);
    // The class name is compared without regard to case, so win32_physicalmemory is served too. A
    // null class is logged as "null" and refused with WBEM_E_INVALID_CLASS.
    if (!class_name || lstrcmpiW(class_name, L"Win32_PhysicalMemory") != 0)
      return refuse("CreateInstanceEnum", "unknown-class " + args, WBEM_E_INVALID_CLASS);
    *out = new module_enumerator(modules_);
    // Each enumerator shares the scenario list through modules_. The list therefore stays alive
    // after the services and locator that led to it are released.
    return answer("CreateInstanceEnum", args, S_OK);
  }

  // Every other IWbemServices method, ExecQuery and the async forms included, is refused.
  // CreateInstanceEnum is the only path to the modules.
  HRESULT STDMETHODCALLTYPE OpenNamespace(const BSTR, LONG, IWbemContext*, IWbemServices**,
                                          IWbemCallResult**) override {
    return unsupported("OpenNamespace");
  }
  HRESULT STDMETHODCALLTYPE CancelAsyncCall(IWbemObjectSink*) override { return unsupported("CancelAsyncCall"); }
  HRESULT STDMETHODCALLTYPE QueryObjectSink(LONG, IWbemObjectSink**) override { return unsupported("QueryObjectSink"); }
  HRESULT STDMETHODCALLTYPE GetObject(const BSTR, LONG, IWbemContext*, IWbemClassObject**,
                                      IWbemCallResult**) override {
    return unsupported("GetObject");
  }
  HRESULT STDMETHODCALLTYPE GetObjectAsync(const BSTR, LONG, IWbemContext*, IWbemObjectSink*) override {
    return unsupported("GetObjectAsync");
  }
  HRESULT STDMETHODCALLTYPE PutClass(IWbemClassObject*, LONG, IWbemContext*, IWbemCallResult**) override {
    return unsupported("PutClass");
  }
  HRESULT STDMETHODCALLTYPE PutClassAsync(IWbemClassObject*, LONG, IWbemContext*, IWbemObjectSink*) override {
    return unsupported("PutClassAsync");
  }
  HRESULT STDMETHODCALLTYPE DeleteClass(const BSTR, LONG, IWbemContext*, IWbemCallResult**) override {
    return unsupported("DeleteClass");
  }
  HRESULT STDMETHODCALLTYPE DeleteClassAsync(const BSTR, LONG, IWbemContext*, IWbemObjectSink*) override {
    return unsupported("DeleteClassAsync");
  }
  HRESULT STDMETHODCALLTYPE CreateClassEnum(const BSTR, LONG, IWbemContext*, IEnumWbemClassObject**) override {
    return unsupported("CreateClassEnum");
  }
  HRESULT STDMETHODCALLTYPE CreateClassEnumAsync(const BSTR, LONG, IWbemContext*, IWbemObjectSink*) override {
    return unsupported("CreateClassEnumAsync");
  }
  HRESULT STDMETHODCALLTYPE PutInstance(IWbemClassObject*, LONG, IWbemContext*, IWbemCallResult**) override {
    return unsupported("PutInstance");
  }
  HRESULT STDMETHODCALLTYPE PutInstanceAsync(IWbemClassObject*, LONG, IWbemContext*, IWbemObjectSink*) override {
    return unsupported("PutInstanceAsync");
  }
  HRESULT STDMETHODCALLTYPE DeleteInstance(const BSTR, LONG, IWbemContext*, IWbemCallResult**) override {
    return unsupported("DeleteInstance");
  }
  HRESULT STDMETHODCALLTYPE DeleteInstanceAsync(const BSTR, LONG, IWbemContext*, IWbemObjectSink*) override {
    return unsupported("DeleteInstanceAsync");
  }
  HRESULT STDMETHODCALLTYPE CreateInstanceEnumAsync(const BSTR, LONG, IWbemContext*, IWbemObjectSink*) override {
    return unsupported("CreateInstanceEnumAsync");
  }
  HRESULT STDMETHODCALLTYPE ExecQuery(const BSTR, const BSTR, LONG, IWbemContext*, IEnumWbemClassObject**) override {
    return unsupported("ExecQuery");
  }
  HRESULT STDMETHODCALLTYPE ExecQueryAsync(const BSTR, const BSTR, LONG, IWbemContext*, IWbemObjectSink*) override {
    return unsupported("ExecQueryAsync");
  }
  HRESULT STDMETHODCALLTYPE ExecNotificationQuery(const BSTR, const BSTR, LONG, IWbemContext*,
                                                  IEnumWbemClassObject**) override {
    return unsupported("ExecNotificationQuery");
  }
  HRESULT STDMETHODCALLTYPE ExecNotificationQueryAsync(const BSTR, const BSTR, LONG, IWbemContext*,
                                                       IWbemObjectSink*) override {
    return unsupported("ExecNotificationQueryAsync");
  }
  HRESULT STDMETHODCALLTYPE ExecMethod(const BSTR, const BSTR, LONG, IWbemContext*, IWbemClassObject*,
                                       IWbemClassObject**, IWbemCallResult**) override {
    return unsupported("ExecMethod");
  }
  HRESULT STDMETHODCALLTYPE ExecMethodAsync(const BSTR, const BSTR, LONG, IWbemContext*,
                                            IWbemClassObject*, IWbemObjectSink*) override {
    return unsupported("ExecMethodAsync");
  }

 private:
  modules_ptr modules_;
};

// Holds the scenario list read when the factory made it. Every services object it connects shares
// that same list.
class locator final : public IWbemLocator, wbem_object {
 public:
  explicit locator(modules_ptr modules) : wbem_object("wmi_locator"), modules_(std::move(modules)) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
    if (IsEqualGUID(iid, IID_IUnknown) || IsEqualGUID(iid, IID_IWbemLocator)) {
      *out = static_cast<IWbemLocator*>(this);
      add();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return add(); }
  ULONG STDMETHODCALLTYPE Release() override { return drop(); }

  // Only the local default namespace, with no user, password, locale, authority, flags
  // or context.
  HRESULT STDMETHODCALLTYPE ConnectServer(const BSTR resource, const BSTR user,
                                          const BSTR password, const BSTR locale, LONG flags,
                                          const BSTR authority, IWbemContext* context,
                                          IWbemServices** out) override {
    // out is checked first, so every later refusal can clear *out.
    if (!out) return refuse("ConnectServer", "unexpected-argument", WBEM_E_INVALID_PARAMETER);
    *out = nullptr;
    // Any user, password, locale, authority, flags or context is refused before the namespace is
    // examined.
    if (user || password || locale || authority || flags != 0 || context)
      return refuse("ConnectServer", "unexpected-argument", WBEM_E_INVALID_PARAMETER);
    const std::string args = "namespace=" + narrow(resource);
    // Only the local path matches, without regard to case. "\\.\ROOT\CIMV2" is served, while
    // "root\cimv2" or a remote host is refused with WBEM_E_INVALID_NAMESPACE.
    if (!resource || lstrcmpiW(resource, L"\\\\.\\root\\cimv2") != 0)
      return refuse("ConnectServer", "unknown-namespace " + args, WBEM_E_INVALID_NAMESPACE);
    *out = new namespace_services(modules_);
    return answer("ConnectServer", args, S_OK);
  }

 private:
  modules_ptr modules_;
};

// Each create reads the scenario file again, so a change to it takes effect for the next locator
// made.
class class_factory final : public static_class_factory {
  HRESULT create(REFIID iid, void** out) override {
    auto modules = std::make_shared<std::vector<memory_module>>();
    std::string error;
    // When the scenario cannot be read, no locator is made. The reason is logged, and the caller
    // gets ERROR_BAD_FORMAT as an HRESULT.
    if (!read_memory_scenario(*modules, error)) {
      log_call("wmi_factory", "scenario", "error=" + error);
      return HRESULT_FROM_WIN32(ERROR_BAD_FORMAT);
    }
    // The new locator holds one reference. A successful QueryInterface adds the caller's, and
    // Release drops the creator's, leaving 1. When the interface is refused, Release brings the
    // count to 0, deletes the locator and logs "wmi_locator Release -> 0".
    auto* object = new locator(modules);
    const HRESULT hr = object->QueryInterface(iid, out);
    object->Release();
    log_call("wmi_factory", "CreateInstance",
             "modules=" + std::to_string(modules->size()) + " -> " + hex32(hr));
    return hr;
  }
};

// One static factory serves every request this DLL answers.
class_factory g_factory;
}  // namespace

extern "C" HRESULT STDAPICALLTYPE DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
  // Passes the request on with the one factory and the one class it serves. Comparing the
  // requested clsid is left to class_object_for.
  return class_object_for(g_factory, CLSID_WbemLocator, clsid, iid, out);
}

// Always S_FALSE: the objects keep no module-wide count, so the DLL never reports that it may be
// unloaded.
extern "C" HRESULT STDAPICALLTYPE DllCanUnloadNow() { return S_FALSE; }

// Takes the locator's class for this DLL, in place of the system's.
extern "C" HRESULT STDAPICALLTYPE DllRegisterServer() {
  // 40 wide characters hold the 38-character braced GUID text and its terminator. StringFromGUID2
  // returns 0 when the buffer is too small.
  wchar_t clsid[40] = {};
  if (StringFromGUID2(CLSID_WbemLocator, clsid, 40) == 0) return E_FAIL;
  return register_inproc_class(clsid);
}
