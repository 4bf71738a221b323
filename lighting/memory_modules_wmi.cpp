/*
 * Reads every installed memory module through WMI. A locator connects to the local root\cimv2
 * namespace, the proxy is set to impersonate the caller, and a forward-only enumeration of
 * Win32_PhysicalMemory yields one object at a time. Each object's non-system string properties
 * become one entry of alternating name and value strings, allocated here and then held by the
 * list. The small wrappers release interfaces, strings and the name array on every early return.
 */
#include "memory_modules.h"

#include <oleauto.h>
#include <wbemcli.h>

namespace {
constexpr GUID clsid_wbem_locator = {
    0x4590F811, 0x1D3A, 0x11D0, {0x89, 0x1F, 0x00, 0xAA, 0x00, 0x4B, 0x2E, 0x24}};
constexpr GUID iid_wbem_locator = {
    0xDC12A687, 0x737F, 0x11CF, {0x88, 0x4D, 0x00, 0xAA, 0x00, 0x4B, 0x2E, 0x24}};
constexpr long kForwardOnlyShallow = 0x21;  // WBEM_FLAG_FORWARD_ONLY | WBEM_FLAG_SHALLOW

// Releases a COM interface when it goes out of scope.
template <class T>
struct com_ref {
  T* p = nullptr;
  com_ref() = default;
  com_ref(const com_ref&) = delete;
  com_ref& operator=(const com_ref&) = delete;
  ~com_ref() {
    if (p) p->Release();
  }
  T** out() { return &p; }
  T* operator->() const { return p; }
};

// SysAllocString returns null when allocation fails, so callers test p before use.
struct bstr_ref {
  BSTR p;
  explicit bstr_ref(const wchar_t* text) : p(SysAllocString(text)) {}
  bstr_ref(const bstr_ref&) = delete;
  bstr_ref& operator=(const bstr_ref&) = delete;
  ~bstr_ref() { SysFreeString(p); }
};

struct safe_array_ref {
  SAFEARRAY* p = nullptr;
  safe_array_ref() = default;
  safe_array_ref(const safe_array_ref&) = delete;
  safe_array_ref& operator=(const safe_array_ref&) = delete;
  ~safe_array_ref() {
    if (p) SafeArrayDestroy(p);
  }
};

// Appends one property as a name/value pair when it is a string; a null value (or any
// value that is not a string) reads as an empty string.
void append_string_property(IWbemClassObject* object, BSTR name, std::vector<bstr>& entry) {
  VARIANT value;
  VariantInit(&value);
  CIMTYPE type = 0;
  // A property declared as a string may still carry VT_NULL when it has no value.
  if (SUCCEEDED(object->Get(name, 0, &value, &type, nullptr)) && type == CIM_STRING) {
    entry.push_back(SysAllocString(name));
    entry.push_back(SysAllocString(value.vt == VT_BSTR ? value.bstrVal : L""));
  }
  // Frees any string the variant holds.
  VariantClear(&value);
}

void read_module(IWbemClassObject* object, std::vector<bstr>& entry) {
  safe_array_ref names;
  if (FAILED(object->GetNames(nullptr, 0, nullptr, &names.p)) || !names.p) return;
  BSTR* data = nullptr;
  LONG low = 0, high = -1;
  if (FAILED(SafeArrayGetLBound(names.p, 1, &low)) ||
      FAILED(SafeArrayGetUBound(names.p, 1, &high)) ||
      FAILED(SafeArrayAccessData(names.p, reinterpret_cast<void**>(&data))))
    return;
  for (LONG i = low; i <= high; ++i) {
    // The pointer from SafeArrayAccessData starts at the lower bound, hence the offset.
    BSTR name = data[i - low];
    if (!name || !name[0] || name[0] == L'_') continue;  // system properties start with "_"
    append_string_property(object, name, entry);
  }
  // Unlocks the array first; SafeArrayDestroy in the wrapper refuses one still locked.
  SafeArrayUnaccessData(names.p);
}
}  // namespace

hresult query_memory_modules(memory_module_list& modules) {
  modules.clear();
  com_ref<IWbemLocator> locator;
  HRESULT hr = CoCreateInstance(clsid_wbem_locator, nullptr, CLSCTX_INPROC_SERVER,
                                iid_wbem_locator, reinterpret_cast<void**>(locator.out()));
  if (FAILED(hr)) return hr;

  com_ref<IWbemServices> services;
  {
    // The wrapper's scope ends right after the call, so the namespace string is freed at once.
    bstr_ref space(L"\\\\.\\root\\cimv2");
    if (!space.p) return kNoNamespaceString;
    hr = locator->ConnectServer(space.p, nullptr, nullptr, nullptr, 0, nullptr, nullptr,
                                services.out());
  }
  if (FAILED(hr)) return hr;
  // Without impersonation set on the proxy, calls through services may be refused.
  hr = CoSetProxyBlanket(services.p, RPC_C_AUTHN_WINNT, RPC_C_AUTHZ_NONE, nullptr,
                         RPC_C_AUTHN_LEVEL_CALL, RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE);
  if (FAILED(hr)) return hr;

  com_ref<IEnumWbemClassObject> instances;
  {
    bstr_ref class_name(L"Win32_PhysicalMemory");
    if (!class_name.p) return kNoClassString;
    hr = services->CreateInstanceEnum(class_name.p, kForwardOnlyShallow, nullptr,
                                      instances.out());
  }
  if (FAILED(hr)) return hr;

  for (;;) {
    com_ref<IWbemClassObject> object;
    ULONG returned = 0;
    // Asks for one object with a zero time-out; the loop ends as soon as no object comes back.
    instances->Next(0, 1, object.out(), &returned);
    if (returned == 0 || !object.p) break;
    modules.emplace_back();
    read_module(object.p, modules.back());
  }
  return 0;
}
