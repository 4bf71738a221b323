// One hidapi interface of a device, chosen by vendor id, product id, usage page and usage.
// Closed when the object goes.
#pragma once

#include <hidapi.h>

#include <cstdint>

class CHidDevice {
 public:
  CHidDevice(uint16_t vendorId, uint16_t productId, uint16_t usage, uint16_t usagePage)
      : m_wVendorId(vendorId), m_wProductId(productId), m_wUsage(usage), m_wUsagePage(usagePage) {}
  CHidDevice(const CHidDevice&) = delete;
  CHidDevice& operator=(const CHidDevice&) = delete;
  ~CHidDevice() { Close(); }

  // Opens the first listed interface with the wanted usage page and usage (never when
  // either is 0) and prints what it opened to standard error; 0 opened, -1 not.
  int Open();
  void Close();

  uint16_t m_wVendorId;
  uint16_t m_wProductId;
  uint16_t m_wUsage;
  uint16_t m_wUsagePage;
  hid_device* m_pDev = nullptr;
};
