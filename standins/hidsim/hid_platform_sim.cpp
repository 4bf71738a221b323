// The HID platform of Pellworth-sim.exe: the simulated bus, loaded once from the scenario
// file "hidsim.ini" in the program's folder (no file: no devices). The bus writes its
// journal and flash images into the same folder, and its arrivals and removals reach the
// registered windows as WM_DEVICECHANGE messages with DEV_BROADCAST_DEVICEINTERFACE_W
// records, sent like the system sends them.
#include <hid/hid_platform.h>

#include <dbt.h>
#include <initguid.h>
#include <usbiodef.h>

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <mutex>
#include <vector>

#include "sim_bus.h"
#include "utf8_file.h"

namespace hid_platform {
namespace {

constexpr UINT kNoticeTimeoutMs = 10000;

// Simulated handles are small tokens that never collide with 0 or INVALID_HANDLE_VALUE.
HANDLE ToHandle(uint32_t id) { return reinterpret_cast<HANDLE>(static_cast<uintptr_t>(id) << 4); }
uint32_t ToId(HANDLE handle) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(handle) >> 4); }

std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

std::wstring ProgramFolder() {
  wchar_t path[MAX_PATH];
  DWORD length = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return L"";
  std::wstring folder(path, length);
  return folder.substr(0, folder.find_last_of(L"\\/") + 1);
}

std::mutex g_windowsLock;
std::vector<HWND>& Windows() {
  static std::vector<HWND> windows;
  return windows;
}

// Tells every registered window about one arrival or removal.
void Announce(bool arrived, const std::string& usbPath) {
  std::wstring name(usbPath.begin(), usbPath.end());
  size_t bytes = offsetof(DEV_BROADCAST_DEVICEINTERFACE_W, dbcc_name) + (name.size() + 1) * sizeof(wchar_t);
  std::vector<std::byte> storage(std::max(bytes, sizeof(DEV_BROADCAST_DEVICEINTERFACE_W)));
  auto* record = reinterpret_cast<DEV_BROADCAST_DEVICEINTERFACE_W*>(storage.data());
  record->dbcc_size = static_cast<DWORD>(bytes);
  record->dbcc_devicetype = DBT_DEVTYP_DEVICEINTERFACE;
  record->dbcc_reserved = 0;
  record->dbcc_classguid = GUID_DEVINTERFACE_USB_DEVICE;
  std::copy(name.begin(), name.end(), record->dbcc_name);
  record->dbcc_name[name.size()] = L'\0';
  std::vector<HWND> windows;
  {
    std::lock_guard<std::mutex> lock(g_windowsLock);
    windows = Windows();
  }
  WPARAM event = arrived ? DBT_DEVICEARRIVAL : DBT_DEVICEREMOVECOMPLETE;
  for (HWND window : windows) {
    DWORD_PTR result = 0;
    ::SendMessageTimeoutW(window, WM_DEVICECHANGE, event, reinterpret_cast<LPARAM>(record), SMTO_NORMAL,
                          kNoticeTimeoutMs, &result);
  }
}

// A broken scenario ends the program with a message: a test must not run against a guess.
hidsim::Bus& Bus() {
  static std::once_flag once;
  std::call_once(once, [] {
    std::wstring folder = ProgramFolder();
    FILE* file = _wfopen((folder + L"hidsim.ini").c_str(), L"rb");
    if (!file) return;
    std::string text = standins::ReadAndClose(file);
    hidsim::Scenario scenario;
    std::string error;
    if (!hidsim::ParseScenario(text, &scenario, &error)) {
      std::fprintf(stderr, "hidsim.ini: %s\n", error.c_str());
      ::ExitProcess(3);
    }
    hidsim::Bus& bus = hidsim::SharedBus();
    bus.SetOutputFolder(standins::ToUtf8(folder));
    bus.SetListener(Announce);
    bus.Load(scenario);
  });
  return hidsim::SharedBus();
}

}  // namespace

std::vector<std::wstring> ListInterfaces() {
  std::vector<std::wstring> paths;
  for (const hidsim::InterfaceInfo& info : Bus().Interfaces()) paths.emplace_back(info.path.begin(), info.path.end());
  return paths;
}

HANDLE Open(const std::wstring& path) {
  uint32_t id = Bus().Open(Narrow(path));
  return id ? ToHandle(id) : INVALID_HANDLE_VALUE;
}

void Close(HANDLE handle) { Bus().Close(ToId(handle)); }

bool GetAttributes(HANDLE handle, HIDD_ATTRIBUTES* attributes) {
  hidsim::InterfaceInfo info;
  if (!Bus().Describe(ToId(handle), &info)) return false;
  attributes->Size = sizeof(HIDD_ATTRIBUTES);
  attributes->VendorID = info.vendor_id;
  attributes->ProductID = info.product_id;
  attributes->VersionNumber = info.version;
  return true;
}

bool GetCaps(HANDLE handle, HIDP_CAPS* caps) {
  hidsim::InterfaceInfo info;
  if (!Bus().Describe(ToId(handle), &info)) return false;
  *caps = HIDP_CAPS{};
  caps->UsagePage = info.spec.usage_page;
  caps->Usage = info.spec.usage;
  caps->InputReportByteLength = info.spec.input_length;
  caps->OutputReportByteLength = info.spec.output_length;
  caps->FeatureReportByteLength = info.spec.feature_length;
  return true;
}

bool SetFeature(HANDLE handle, const void* report, ULONG length) {
  return Bus().SetFeature(ToId(handle), static_cast<const uint8_t*>(report), length);
}

int ReadInput(HANDLE handle, void* buffer, DWORD length) {
  return Bus().ReadInput(ToId(handle), static_cast<uint8_t*>(buffer), length, -1);
}

void CancelRead(HANDLE handle, HANDLE) { Bus().CancelRead(ToId(handle)); }

DWORD WaitNoPendingInstallEvents(DWORD timeoutMs) {
  return static_cast<DWORD>(Bus().WaitNoPendingInstall(static_cast<int>(timeoutMs)));
}

HDEVNOTIFY RegisterUsbNotifications(HWND window) {
  if (!window) return nullptr;
  Bus();  // the scenario is loaded before the first notice can come
  std::lock_guard<std::mutex> lock(g_windowsLock);
  Windows().push_back(window);
  return reinterpret_cast<HDEVNOTIFY>(window);
}

void UnregisterNotifications(HDEVNOTIFY notify) {
  std::lock_guard<std::mutex> lock(g_windowsLock);
  std::vector<HWND>& windows = Windows();
  windows.erase(std::remove(windows.begin(), windows.end(), reinterpret_cast<HWND>(notify)), windows.end());
}

}  // namespace hid_platform
