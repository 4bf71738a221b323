#include "hid_com.h"

namespace {
constexpr USHORT kInputUsagePage = 0xFF00;
constexpr USHORT kInputUsage = 0xFF00;

void Replace(HANDLE* kept, HANDLE handle) {
  if (*kept != INVALID_HANDLE_VALUE) hid_platform::Close(*kept);
  *kept = handle;
}
}  // namespace

CHIDCom::~CHIDCom() { CloseAll(); }

void CHIDCom::CloseAll() {
  Replace(&m_hMain, INVALID_HANDLE_VALUE);
  HANDLE read = m_hRead.exchange(INVALID_HANDLE_VALUE);
  if (read != INVALID_HANDLE_VALUE) hid_platform::Close(read);
}

bool CHIDCom::Open(std::atomic<HANDLE>* device) {
  CloseAll();
  device->store(nullptr);
  bool found = false;
  for (const std::wstring& path : hid_platform::ListInterfaces()) {
    HANDLE handle = hid_platform::Open(path);
    if (handle == INVALID_HANDLE_VALUE) continue;
    HIDP_CAPS caps{};
    HIDD_ATTRIBUTES attributes{};
    if (!hid_platform::GetCaps(handle, &caps) || !hid_platform::GetAttributes(handle, &attributes) ||
        attributes.VendorID != m_nWantedVid || attributes.ProductID != m_nWantedPid) {
      hid_platform::Close(handle);
    } else if (caps.Usage == m_nWantedUsage && caps.UsagePage == m_nWantedUsagePage) {
      Replace(&m_hMain, handle);
      device->store(handle);
      m_attributes = attributes;
      m_nFeatureReportLength = caps.FeatureReportByteLength;
      found = true;
    } else if (caps.Usage == kInputUsage && caps.UsagePage == kInputUsagePage) {
      HANDLE previous = m_hRead.exchange(handle);
      if (previous != INVALID_HANDLE_VALUE) hid_platform::Close(previous);
      found = true;
    } else {
      hid_platform::Close(handle);
    }
  }
  return found;
}
