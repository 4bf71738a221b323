// The hidapi functions the updater calls, over the simulated bus.
#include <hidapi.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <vector>

#include "sim_bus.h"

struct hid_device_ {
  uint32_t handle;
  uint16_t feature_length;
  uint16_t input_length;
};

namespace {
char* CopyText(const std::string& text) {
  auto* copy = static_cast<char*>(std::malloc(text.size() + 1));
  if (copy) std::memcpy(copy, text.c_str(), text.size() + 1);
  return copy;
}

wchar_t* EmptyWide() { return static_cast<wchar_t*>(std::calloc(1, sizeof(wchar_t))); }
}  // namespace

extern "C" {

struct hid_device_info HID_API_EXPORT* HID_API_CALL hid_enumerate(unsigned short vendor_id, unsigned short product_id) {
  hid_device_info* first = nullptr;
  hid_device_info** tail = &first;
  for (const hidsim::InterfaceInfo& info : hidsim::SharedBus().Interfaces()) {
    if ((vendor_id && info.vendor_id != vendor_id) || (product_id && info.product_id != product_id)) continue;
    auto* entry = static_cast<hid_device_info*>(std::calloc(1, sizeof(hid_device_info)));
    if (!entry) break;
    entry->path = CopyText(info.path);
    entry->vendor_id = info.vendor_id;
    entry->product_id = info.product_id;
    entry->serial_number = EmptyWide();
    entry->release_number = info.version;
    entry->manufacturer_string = EmptyWide();
    entry->product_string = EmptyWide();
    entry->usage_page = info.spec.usage_page;
    entry->usage = info.spec.usage;
    entry->interface_number = info.number;
    entry->bus_type = HID_API_BUS_USB;
    *tail = entry;
    tail = &entry->next;
  }
  return first;
}

void HID_API_EXPORT HID_API_CALL hid_free_enumeration(struct hid_device_info* devs) {
  while (devs) {
    hid_device_info* next = devs->next;
    std::free(devs->path);
    std::free(devs->serial_number);
    std::free(devs->manufacturer_string);
    std::free(devs->product_string);
    std::free(devs);
    devs = next;
  }
}

HID_API_EXPORT hid_device* HID_API_CALL hid_open_path(const char* path) {
  if (!path) return nullptr;
  hidsim::Bus& bus = hidsim::SharedBus();
  uint32_t handle = bus.Open(path);
  hidsim::InterfaceInfo info;
  if (!handle || !bus.Describe(handle, &info)) return nullptr;
  return new hid_device{handle, info.spec.feature_length, info.spec.input_length};
}

void HID_API_EXPORT HID_API_CALL hid_close(hid_device* dev) {
  if (!dev) return;
  hidsim::SharedBus().Close(dev->handle);
  delete dev;
}

// Like hidapi on Windows: a report shorter than the feature report is padded with zeros; a
// longer one goes to the bus as it is, which cuts it as the HID stack does.
int HID_API_EXPORT HID_API_CALL hid_send_feature_report(hid_device* dev, const unsigned char* data, size_t length) {
  if (!dev || !data || length == 0) return -1;
  std::vector<uint8_t> report(data, data + length);
  if (report.size() < dev->feature_length) report.resize(dev->feature_length, 0);
  if (!hidsim::SharedBus().SetFeature(dev->handle, report.data(), report.size())) return -1;
  return static_cast<int>(length);
}

int HID_API_EXPORT HID_API_CALL hid_read_timeout(hid_device* dev, unsigned char* data, size_t length,
                                                 int milliseconds) {
  if (!dev || !data) return -1;
  // Like hidapi: the whole report is read into a buffer of its own, and as much of it as
  // fits is handed over.
  std::vector<uint8_t> report(std::max<size_t>(dev->input_length, length));
  int n = hidsim::SharedBus().ReadInput(dev->handle, report.data(), report.size(), milliseconds);
  if (n <= 0) return n;
  size_t copied = std::min(length, static_cast<size_t>(n));
  std::memcpy(data, report.data(), copied);
  return static_cast<int>(copied);
}

}  // extern "C"
