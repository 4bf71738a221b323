// The HID platform of a real Windows system.
#include "hid_platform.h"

#include <cfgmgr32.h>
#include <dbt.h>
#include <initguid.h>
#include <setupapi.h>
#include <usbiodef.h>

#include <memory>

// Configuration manager export, declared here and called only through WaitNoPendingInstallEvents
// below.
extern "C" DWORD WINAPI CMP_WaitNoPendingInstallEvents(DWORD timeout);

namespace hid_platform {
namespace {
// Owns a device information set and destroys it on scope exit, so every return in ListInterfaces
// releases the list.
struct DeviceInfoSet {
  HDEVINFO set;
  ~DeviceInfoSet() {
    if (set != INVALID_HANDLE_VALUE) ::SetupDiDestroyDeviceInfoList(set);
  }
};
}  // namespace

std::vector<std::wstring> ListInterfaces() {
  std::vector<std::wstring> paths;
  GUID hidGuid;
  ::HidD_GetHidGuid(&hidGuid);
  // DIGCF_DEVICEINTERFACE makes the set list interfaces of the HID interface class; if the call
  // fails, the empty vector is returned.
  DeviceInfoSet devices{::SetupDiGetClassDevsW(&hidGuid, nullptr, nullptr, DIGCF_DEVICEINTERFACE | DIGCF_PROFILE)};
  if (devices.set == INVALID_HANDLE_VALUE) return paths;
  SP_DEVICE_INTERFACE_DATA data{};
  data.cbSize = sizeof data;
  // Enumeration stops at the first index the call rejects, which is the index past the last
  // interface.
  for (DWORD index = 0; ::SetupDiEnumDeviceInterfaces(devices.set, nullptr, &hidGuid, index, &data); ++index) {
    DWORD size = 0;
    ::SetupDiGetDeviceInterfaceDetailW(devices.set, &data, nullptr, 0, &size, nullptr);
    // A size smaller than the fixed header means the size query failed, so the interface is
    // skipped instead of allocated.
    if (size < sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W)) continue;
    std::unique_ptr<BYTE[]> bytes(new BYTE[size]);
    auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(bytes.get());
    // cbSize must hold the size of the fixed structure, not of the whole buffer, or the call
    // rejects the record.
    detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
    if (::SetupDiGetDeviceInterfaceDetailW(devices.set, &data, detail, size, nullptr, nullptr)) {
      paths.emplace_back(detail->DevicePath);
    }
  }
  return paths;
}

// Sharing read and write lets other handles to the same device stay open alongside this one;
// failure returns INVALID_HANDLE_VALUE.
HANDLE Open(const std::wstring& path) {
  return ::CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                       OPEN_EXISTING, 0, nullptr);
}

// Accepts both null and INVALID_HANDLE_VALUE, so the result of a failed Open can be passed here
// directly.
void Close(HANDLE handle) {
  if (handle && handle != INVALID_HANDLE_VALUE) ::CloseHandle(handle);
}

bool GetAttributes(HANDLE handle, HIDD_ATTRIBUTES* attributes) {
  // Size must be set before the call, or HidD_GetAttributes fails.
  attributes->Size = sizeof(HIDD_ATTRIBUTES);
  return ::HidD_GetAttributes(handle, attributes) != FALSE;
}

bool GetCaps(HANDLE handle, HIDP_CAPS* caps) {
  PHIDP_PREPARSED_DATA preparsed = nullptr;
  // The capabilities come from the preparsed report descriptor, which is freed whether or not
  // HidP_GetCaps succeeds.
  if (!::HidD_GetPreparsedData(handle, &preparsed)) return false;
  bool ok = ::HidP_GetCaps(preparsed, caps) == HIDP_STATUS_SUCCESS;
  ::HidD_FreePreparsedData(preparsed);
  return ok;
}

bool SetFeature(HANDLE handle, const void* report, ULONG length) {
  return ::HidD_SetFeature(handle, const_cast<void*>(report), length) != FALSE;
}

// Returns the number of bytes read, or -1. A pending read is waited on without a timeout, so the
// call returns only when the read completes or is cancelled.
int ReadInput(HANDLE handle, void* buffer, DWORD length) {
  HANDLE event = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (!event) return -1;
  OVERLAPPED overlapped{};
  overlapped.hEvent = event;
  DWORD read = 0;
  int result = -1;
  if (::ReadFile(handle, buffer, length, &read, &overlapped)) {
    result = static_cast<int>(read);
  } else if (::GetLastError() == ERROR_IO_PENDING) {
    ::WaitForSingleObject(event, INFINITE);
    if (::GetOverlappedResult(handle, &overlapped, &read, FALSE)) result = static_cast<int>(read);
  }
  ::CloseHandle(event);
  return result;
}

// CancelIoEx cancels the outstanding I/O on this handle from any thread, and CancelSynchronousIo
// also interrupts a blocking call made by readingThread.
void CancelRead(HANDLE handle, HANDLE readingThread) {
  ::CancelIoEx(handle, nullptr);
  if (readingThread) ::CancelSynchronousIo(readingThread);
}

DWORD WaitNoPendingInstallEvents(DWORD timeoutMs) { return ::CMP_WaitNoPendingInstallEvents(timeoutMs); }

// The window receives WM_DEVICECHANGE when USB device interfaces arrive or are removed; the call
// returns null on failure.
HDEVNOTIFY RegisterUsbNotifications(HWND window) {
  DEV_BROADCAST_DEVICEINTERFACE_W filter{};
  filter.dbcc_size = sizeof filter;
  filter.dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
  filter.dbcc_classguid = GUID_DEVINTERFACE_USB_DEVICE;
  return ::RegisterDeviceNotificationW(window, &filter, DEVICE_NOTIFY_WINDOW_HANDLE);
}

void UnregisterNotifications(HDEVNOTIFY notify) {
  if (notify) ::UnregisterDeviceNotification(notify);
}

}  // namespace hid_platform
