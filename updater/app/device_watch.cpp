// Arrivals and removals of the device, announced by the system as WM_DEVICECHANGE, and its
// re-detection once a second after an arrival.
#include "pellworth_dlg.h"
// after windows.h
#include <dbt.h>

#include <cstddef>

#include "update_plan.h"
#include "usb_path.h"

constexpr UINT kRedetectMs = 1000;

bool CPellworthDlg::RedetectDevice(bool quiet) {
  bool found = FindDevice();
  if (m_hDevice.load() && !quiet && !m_bInBootloader) PostCurrentVersion();
  return found;
}

void CPellworthDlg::OnDeviceChange(WPARAM event, LPARAM record) {
  if (event != DBT_DEVICEARRIVAL && event != DBT_DEVICEREMOVECOMPLETE) return;
  const auto* header = reinterpret_cast<const DEV_BROADCAST_HDR*>(record);
  if (!header || header->dbch_devicetype != DBT_DEVTYP_DEVICEINTERFACE) return;
  const auto* device = reinterpret_cast<const DEV_BROADCAST_DEVICEINTERFACE_W*>(record);
  constexpr size_t kNameAt = offsetof(DEV_BROADCAST_DEVICEINTERFACE_W, dbcc_name);
  if (device->dbcc_size <= kNameAt) return;
  size_t chars = (device->dbcc_size - kNameAt) / sizeof(wchar_t);
  UsbPathMatch match = MatchUsbPath(device->dbcc_name, chars, m_nVid, m_nPid, m_nVidBoot, m_nPidBoot);
  if (!match.normal && !match.bootloader) return;
  if (event == DBT_DEVICEREMOVECOMPLETE) {
    m_hDevice = nullptr;  // CHIDCom keeps the handle and closes it at its next Open
    return;
  }
  if (match.bootloader) m_bInBootloader = true;
  SetTimer(TIMER_REDETECT, kRedetectMs);
}
