/*
 * Provides the shared parts of an in-process COM server. A class factory with fixed reference
 * counts lives as long as the DLL. class_object_for gives DllGetClassObject a check that hands out
 * only the one served class. The last part writes or deletes that class's InprocServer32 key under
 * HKLM, pointing at the DLL that contains this code.
 */
#include "inproc_server.h"

#include <string>

namespace {
std::wstring class_key_path(const wchar_t* clsid) {
  return std::wstring(L"Software\\Classes\\CLSID\\") + clsid + L"\\InprocServer32";
}
}  // namespace

HRESULT static_class_factory::QueryInterface(REFIID iid, void** out) {
  if (IsEqualGUID(iid, IID_IUnknown) || IsEqualGUID(iid, IID_IClassFactory)) {
    *out = static_cast<IClassFactory*>(this);
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

HRESULT static_class_factory::CreateInstance(IUnknown* outer, REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  // Aggregation is refused before create() runs, so subclasses never see an outer object and
  // always get a nulled out.
  if (outer) return CLASS_E_NOAGGREGATION;
  return create(iid, out);
}

HRESULT class_object_for(static_class_factory& factory, REFCLSID served, REFCLSID asked,
                         REFIID iid, void** out) {
  if (!out) return E_POINTER;
  *out = nullptr;
  if (!IsEqualGUID(asked, served)) return CLASS_E_CLASSNOTAVAILABLE;
  return factory.QueryInterface(iid, out);
}

HRESULT register_inproc_class(const wchar_t* clsid) {
  HMODULE module = nullptr;
  // Passing this function's own address finds the module it is linked into, not the host
  // executable; the flag leaves that module's reference count untouched.
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                              GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          reinterpret_cast<LPCWSTR>(&register_inproc_class), &module))
    return HRESULT_FROM_WIN32(GetLastError());
  wchar_t dll[MAX_PATH];
  const DWORD n = GetModuleFileNameW(module, dll, MAX_PATH);
  if (n == 0 || n >= MAX_PATH) return E_FAIL;
  HKEY key;
  LONG rc = RegCreateKeyExW(HKEY_LOCAL_MACHINE, class_key_path(clsid).c_str(), 0, nullptr, 0,
                            KEY_WRITE, nullptr, &key, nullptr);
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

HRESULT unregister_inproc_class(const wchar_t* clsid) {
  const LONG rc = RegDeleteKeyW(HKEY_LOCAL_MACHINE, class_key_path(clsid).c_str());
  // A key that is already gone counts as success, so unregistering twice is harmless.
  return rc == ERROR_SUCCESS || rc == ERROR_FILE_NOT_FOUND ? S_OK : HRESULT_FROM_WIN32(rc);
}
