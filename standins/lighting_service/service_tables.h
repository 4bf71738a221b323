// The lighting service's two interfaces as the service lays them out: tables of
// function pointers in slot order, each taking the object as its first argument. An
// object handed to the client is a pointer to its table followed by the stand-in's own
// pointer back to itself.
#pragma once
#include <windows.h>

struct service_object;
struct device_object;

struct service_table {
  // 0-2: the COM base operations.
  HRESULT(STDMETHODCALLTYPE* query_interface)(service_object* self, const GUID* iid, void** out);
  ULONG(STDMETHODCALLTYPE* add_ref)(service_object* self);
  ULONG(STDMETHODCALLTYPE* release)(service_object* self);
  // 3: with a null array the number of devices; with an array, count holds its capacity
  // on the way in and the number written on the way out.
  HRESULT(STDMETHODCALLTYPE* get_devices)(service_object* self, device_object** devices,
                                          UINT32* count);
};

struct device_table {
  HRESULT(STDMETHODCALLTYPE* query_interface)(device_object* self, const GUID* iid, void** out);
  ULONG(STDMETHODCALLTYPE* add_ref)(device_object* self);
  ULONG(STDMETHODCALLTYPE* release)(device_object* self);
  // 3: the capability XML; the caller frees it with SysFreeString.
  HRESULT(STDMETHODCALLTYPE* get_capability_xml)(device_object* self, BSTR* xml);
  // 4
  HRESULT(STDMETHODCALLTYPE* set_effect)(device_object* self, UINT32 effect_id,
                                         const UINT32* colors, UINT32 color_count);
  // 5
  HRESULT(STDMETHODCALLTYPE* synchronize)(device_object* self, UINT32 effect_id,
                                          UINT64 position);
  // 6
  HRESULT(STDMETHODCALLTYPE* set_effect_opt_speed)(device_object* self, UINT32 effect_id,
                                                   const UINT32* colors, UINT32 color_count,
                                                   INT32 speed, UINT32 direction);
  // 7
  HRESULT(STDMETHODCALLTYPE* set_effect_opt_discrete)(device_object* self, UINT32 effect_id,
                                                      const UINT32* colors, UINT32 color_count,
                                                      INT32 speed, UINT32 direction,
                                                      UINT32 specify_led);
};

class standin_service;
class standin_device;

struct service_object {
  const service_table* table;
  standin_service* owner;
};

struct device_object {
  const device_table* table;
  standin_device* owner;
};
