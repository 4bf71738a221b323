// The update controller: the Update button's action, the chain of window timers on the UI
// thread and the worker that runs one transfer method.
#include <vector>

#include "../transfer/transfer_methods.h"
#include "config.h"
#include "log_writer.h"
#include "pellworth_dlg.h"
#include "transfer_support.h"
#include "update_plan.h"

namespace {
constexpr size_t kEnterBootloaderBuffer = 264;
constexpr size_t kSetDefaultBuffer = 1024;
constexpr UINT kStartWorkerAfterLoaderMs = 1000;
constexpr DWORD kInstallWaitPerTickMs = 100;
constexpr SIZE_T kWorkerStack = 4096;

// A feature report of the interface's length: the named bytes, then zeros.
void SendReport(CPellworthDlg& dlg, std::vector<uint8_t> bytes, size_t buffer) {
  size_t length = static_cast<size_t>(dlg.m_nFeatureLen > 0 ? dlg.m_nFeatureLen : 0);
  bytes.resize(std::max(buffer, length), 0);
  dlg.m_hidCom.SendFeature(dlg.m_hDevice, bytes.data(), static_cast<ULONG>(length));
}

// A wait that ran out: the update is given up like a failed transfer.
void GiveUp(CPellworthDlg& dlg, UINT_PTR timer, const wchar_t* why) {
  dlg.KillTimer(timer);
  WriteLog(why);
  ::MessageBoxW(dlg.m_hWnd, kUpdateFailedText, g_strTitle, MB_OK);
  dlg.PostMessage(WM_CLOSE);
}

void WaitForBootloader(CPellworthDlg& dlg) {
  if (!dlg.m_hDevice.load()) {
    if (dlg.m_waitBootloader.Expired(::GetTickCount64())) {
      GiveUp(dlg, TIMER_WAIT_BOOTLOADER, L"The device did not come back for the update");
    }
    return;
  }
  dlg.KillTimer(TIMER_WAIT_BOOTLOADER);
  dlg.m_waitInstall.Start(::GetTickCount64(), kInstallWaitMs);
  dlg.SetTimer(TIMER_START_WORKER, kStartWorkerAfterLoaderMs);
}

void StartWorkerWhenInstalled(CPellworthDlg& dlg) {
  DWORD pending = hid_platform::WaitNoPendingInstallEvents(kInstallWaitPerTickMs);
  CString line;
  line.Format(L"Wainting Boot is ready,FWVersion:%d,InstallInProgress:%d", 1, pending != 0 ? 1 : 0);
  WriteLog(line);
  if (pending != 0) {
    if (dlg.m_waitInstall.Expired(::GetTickCount64())) {
      GiveUp(dlg, TIMER_START_WORKER, L"A driver installation stayed pending");
    }
    return;
  }
  WriteLog(L"Prepare ProcessReadThread");
  dlg.KillTimer(TIMER_START_WORKER);
  dlg.m_job.vid = dlg.m_nCurVid;
  dlg.m_job.pid = dlg.m_nCurPid;
  dlg.m_worker.Start(&CPellworthDlg::UpdateWorkerThread, &dlg, kWorkerStack);
}

// A device that restarted counts as back only by its normal ids.
bool DeviceIsBack(const CPellworthDlg& dlg) {
  if (!dlg.m_hDevice.load()) return false;
  return !dlg.m_bAwaitRestart || (dlg.m_nCurVid == dlg.m_nVid && dlg.m_nCurPid == dlg.m_nPid);
}

void Finish(CPellworthDlg& dlg) {
  if (!dlg.m_bFinishWaiting) {
    dlg.m_bFinishWaiting = true;
    dlg.m_waitFinish.Start(::GetTickCount64(), kDeviceWaitRestartWaits * RestartWait());
  }
  if (!DeviceIsBack(dlg)) {
    if (dlg.m_waitFinish.Expired(::GetTickCount64())) {
      GiveUp(dlg, TIMER_FINISH, L"The device did not come back after its restart");
    }
    return;
  }
  dlg.KillTimer(TIMER_FINISH);
  dlg.PostCurrentVersion();
  if (dlg.m_bSetDefault) SendReport(dlg, {0x07, 0x01, 0xFF}, kSetDefaultBuffer);
  dlg.m_bInBootloader = false;
  dlg.m_bAwaitRestart = false;
  ShowStatus(L"Update Finished", true);
  PostProgress(100);
  ::MessageBoxW(dlg.m_hWnd, L"Your device has been successfully updated.", g_strTitle, MB_OK);
  ::PostQuitMessage(0);
}

// The firmware file read once and checked before the device is asked for anything, so
// that a file the method would refuse leaves the device in normal mode; the bytes checked
// are the bytes the method sends, whatever happens to the file meanwhile. The methods
// check them again.
bool FirmwareFileUsable(std::vector<uint8_t>* bytes) {
  switch (SelectTransferMethod(g_strFwType.str(), g_strFwExt.str())) {
    case TransferMethod::kSnxIsp:
      return true;  // the ISP library reads and checks the file itself
    case TransferMethod::kMerrowBin:
      return CheckFirmware_MERROWBIN(bytes);
    case TransferMethod::kNxpHex:
      return CheckFirmware_NXPHEX(bytes);
    case TransferMethod::kDfuBin:
      return CheckFirmware_DFUBIN(bytes);
  }
  return false;
}
}  // namespace

void CPellworthDlg::StartUpdate() {
  m_btnUpdate.EnableWindow(FALSE);
  CaptureUpdateTargets(*this);
  if (!FirmwareFileUsable(&m_job.firmware)) return;
  StartPlan plan = PlanStart(g_strFwType.str(), g_strIcName.str(), m_bInBootloader);
  if (plan.direct) {
    m_nProgress = 0;
    PostProgress(0);
    ShowStatus(L"Initiating Update");
    m_waitInstall.Start(::GetTickCount64(), kInstallWaitMs);
    SetTimer(TIMER_START_WORKER, 0);
    return;
  }
  ShowStatus(L"Into Loader");
  PostProgress(0);
  m_nProgress = 5;
  ShowStatus(L"Initiating Update");
  if (plan.enterBootloader) {
    WriteLog(L"Into Bootloader");
    SendReport(*this, {0x07, 0x30}, kEnterBootloaderBuffer);
  }
  UINT wait = RestartWait();
  m_waitBootloader.Start(::GetTickCount64(), kDeviceWaitRestartWaits * wait);
  SetTimer(TIMER_WAIT_BOOTLOADER, wait);
}

LRESULT CPellworthDlg::OnTimer(WPARAM id, LPARAM) {
  switch (id) {
    case TIMER_WAIT_BOOTLOADER:
      WaitForBootloader(*this);
      break;
    case TIMER_START_WORKER:
      StartWorkerWhenInstalled(*this);
      break;
    case TIMER_FINISH:
      Finish(*this);
      break;
    case TIMER_REDETECT:
      if (RedetectDevice(false)) KillTimer(TIMER_REDETECT);
      break;
    default:
      break;
  }
  return Default();
}

DWORD WINAPI CPellworthDlg::UpdateWorkerThread(LPVOID) {
  switch (SelectTransferMethod(g_strFwType.str(), g_strFwExt.str())) {
    case TransferMethod::kSnxIsp:
      SendFwToDevice_SNXISP();
      break;
    case TransferMethod::kMerrowBin:
      SendFwToDevice_MERROWBIN();
      break;
    case TransferMethod::kNxpHex:
      SendFwToDevice_NXPHEX();
      break;
    case TransferMethod::kDfuBin:
      SendFwToDevice_DFUBIN();
      break;
  }
  return 1;
}
