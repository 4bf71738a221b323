// What the in-process COM server stand-ins share: a static class factory and writing
// their class under HKLM (Wine ignores per-user classes) for the DLL's own path.
#pragma once
#include <windows.h>
#include <objbase.h>

// A class factory that lives as long as the DLL; create() makes one object.
class static_class_factory : public IClassFactory {
 public:
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
  ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  // Refuses aggregation, then asks create().
  HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override;
  HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }

 protected:
  ~static_class_factory() = default;
  // out is not null and holds null.
  virtual HRESULT create(REFIID iid, void** out) = 0;
};

// DllGetClassObject's answer for a DLL that serves the one class `served`.
HRESULT class_object_for(static_class_factory& factory, REFCLSID served, REFCLSID asked,
                         REFIID iid, void** out);

// clsid: "{...}" as the registry names it. The DLL is the one this code is linked into.
HRESULT register_inproc_class(const wchar_t* clsid);
HRESULT unregister_inproc_class(const wchar_t* clsid);
