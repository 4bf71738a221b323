// ENE's lighting service as the module calls it: an in-process COM server with one
// service object that lists devices and one object per device. Slot order and
// arguments are fixed by the service; on non-Windows builds the same layout stands
// over a minimal unknown base so the worker can be tested natively.
#pragma once
#include <cstdint>

#ifdef _WIN32
#include <windows.h>
#include <unknwn.h>

using hresult = HRESULT;
using ole_char = OLECHAR;
using bstr = BSTR;
using com_unknown = IUnknown;
#define ENE_CALL STDMETHODCALLTYPE

// Class of the service and the interface the module asks it for.
inline constexpr GUID clsid_lighting_service = {
    0x84D8717B, 0x4E1F, 0x4607, {0x9C, 0x1A, 0x14, 0xE1, 0xBD, 0xB7, 0xB6, 0x75}};
inline constexpr GUID iid_lighting_service = {
    0xF2C8D5B4, 0x3854, 0x4325, {0x8A, 0x4F, 0xFD, 0x7C, 0x50, 0x72, 0xE3, 0xB9}};
#else
using hresult = int32_t;
using ole_char = char16_t;
using bstr = char16_t*;
#define ENE_CALL

struct com_unknown {
  virtual hresult QueryInterface(const void* iid, void** object) = 0;
  virtual uint32_t AddRef() = 0;
  virtual uint32_t Release() = 0;

 protected:
  ~com_unknown() = default;
};
#endif

struct lighting_device : com_unknown {
  // The caller frees the text with SysFreeString.
  virtual hresult ENE_CALL dev_get_capability_xml(bstr* xml) = 0;
  virtual hresult ENE_CALL dev_set_effect(uint32_t effect_id, uint32_t* colors,
                                          uint32_t color_count) = 0;
  virtual hresult ENE_CALL dev_synchronize(uint32_t effect_id, uint64_t position) = 0;
  virtual hresult ENE_CALL dev_set_effect_opt_speed(uint32_t effect_id, uint32_t* colors,
                                                    uint32_t color_count, int32_t speed,
                                                    uint32_t direction) = 0;
  virtual hresult ENE_CALL dev_set_effect_opt_discrete(uint32_t effect_id, uint32_t* colors,
                                                       uint32_t color_count, int32_t speed,
                                                       uint32_t direction,
                                                       uint32_t specify_led) = 0;

 protected:
  ~lighting_device() = default;
};

struct lighting_service : com_unknown {
  // With a null array: the number of devices. With an array: count holds its capacity on
  // the way in and the number of pointers written on the way out. The device pointers
  // stay valid until the service is released.
  virtual hresult ENE_CALL svc_get_devices(lighting_device** devices, uint32_t* count) = 0;

 protected:
  ~lighting_service() = default;
};
