// The updater's one way to the HID devices of the system (besides hidapi). Pellworth.exe
// links the Win32 implementation (SetupAPI, the HID class driver, the configuration
// manager); Pellworth-sim.exe links the simulated bus of standins/hidsim instead.
#pragma once

#include <windows.h>
extern "C" {
#include <hidsdi.h>
}

#include <string>
#include <vector>

namespace hid_platform {

// Device paths of every HID interface the system knows, also of absent devices.
std::vector<std::wstring> ListInterfaces();

// Opens an interface for reading and writing, shared, not overlapped;
// INVALID_HANDLE_VALUE when it cannot be opened.
HANDLE Open(const std::wstring& path);
void Close(HANDLE handle);

// Attributes (ids and version number) and capabilities (top-level usage and report lengths).
bool GetAttributes(HANDLE handle, HIDD_ATTRIBUTES* attributes);
bool GetCaps(HANDLE handle, HIDP_CAPS* caps);

// Sends a feature report; the first byte is the report id.
bool SetFeature(HANDLE handle, const void* report, ULONG length);

// Reads one input report; waits until one comes, or the read is cancelled or the handle
// closed by another thread. The byte count, or -1 when the read failed.
int ReadInput(HANDLE handle, void* buffer, DWORD length);
// Ends a read that the thread reading has pending on the handle.
void CancelRead(HANDLE handle, HANDLE readingThread);

// Waits up to timeoutMs until no driver installation is pending; 0 when none is.
DWORD WaitNoPendingInstallEvents(DWORD timeoutMs);

// Registers the window for arrivals and removals of USB device interfaces
// (WM_DEVICECHANGE with DEV_BROADCAST_DEVICEINTERFACE_W records); null when refused.
HDEVNOTIFY RegisterUsbNotifications(HWND window);
void UnregisterNotifications(HDEVNOTIFY notify);

}  // namespace hid_platform
