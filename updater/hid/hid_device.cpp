/*
 * Opens one hidapi interface of a device that matches the object's ids and usages.
 */
#include "hid_device.h"

#include <cstdio>

int CHidDevice::Open() {
  Close();
  hid_device_info* list = hid_enumerate(m_wVendorId, m_wProductId);
  const hid_device_info* chosen = nullptr;
  // Stops at the first interface whose usage page and usage both match; a zero in either wanted
  // value matches nothing.
  for (const hid_device_info* info = list; info && !chosen; info = info->next) {
    if (m_wUsagePage && m_wUsage && info->usage_page == m_wUsagePage && info->usage == m_wUsage) chosen = info;
  }
  if (chosen && chosen->path) m_pDev = hid_open_path(chosen->path);
  // chosen points into the enumeration list, so it is printed before the list is freed.
  if (m_pDev) {
    std::fprintf(stderr, "info->release_number %04xh\n", chosen->release_number);
    std::fprintf(stderr, "info->interface_number %d\n", chosen->interface_number);
    std::fprintf(stderr, "info->usage %04xh\n", chosen->usage);
    std::fprintf(stderr, "info->usage_page %04xh\n", chosen->usage_page);
  }
  hid_free_enumeration(list);
  return m_pDev ? 0 : -1;
}

void CHidDevice::Close() {
  if (m_pDev) hid_close(m_pDev);
  m_pDev = nullptr;
}
