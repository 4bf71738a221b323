// The HID platform of Pellworth-sim.exe: the simulated bus, loaded once from the scenario
// file "hidsim.ini" in the program's folder (no file: no devices).
#include <hid/hid_platform.h>

#include <cstdio>
#include <mutex>

#include "sim_bus.h"

namespace hid_platform {
namespace {

// Simulated handles are small tokens that never collide with 0 or INVALID_HANDLE_VALUE.
HANDLE ToHandle(uint32_t id) { return reinterpret_cast<HANDLE>(static_cast<uintptr_t>(id) << 4); }
uint32_t ToId(HANDLE handle) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(handle) >> 4); }

std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

std::wstring ScenarioPath() {
  wchar_t path[MAX_PATH];
  DWORD length = ::GetModuleFileNameW(nullptr, path, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return L"";
  std::wstring folder(path, length);
  return folder.substr(0, folder.find_last_of(L"\\/") + 1) + L"hidsim.ini";
}

// A broken scenario ends the program with a message: a test must not run against a guess.
hidsim::Bus& Bus() {
  static std::once_flag once;
  std::call_once(once, [] {
    FILE* file = _wfopen(ScenarioPath().c_str(), L"rb");
    if (!file) return;
    std::string text;
    char chunk[4096];
    for (size_t n; (n = std::fread(chunk, 1, sizeof chunk, file)) > 0;) text.append(chunk, n);
    std::fclose(file);
    hidsim::Scenario scenario;
    std::string error;
    if (!hidsim::ParseScenario(text, &scenario, &error)) {
      std::fprintf(stderr, "hidsim.ini: %s\n", error.c_str());
      ::ExitProcess(3);
    }
    hidsim::SharedBus().Load(scenario);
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

DWORD WaitNoPendingInstallEvents(DWORD) { return 0; }

// No device arrives or leaves on the bus yet: the registration is only accepted.
HDEVNOTIFY RegisterUsbNotifications(HWND window) { return window ? reinterpret_cast<HDEVNOTIFY>(window) : nullptr; }

void UnregisterNotifications(HDEVNOTIFY) {}

}  // namespace hid_platform
