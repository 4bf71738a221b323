#include "transfer_support.h"

#include <mutex>

#include "config.h"
#include "label_text.h"
#include "log_writer.h"
#include "pellworth_dlg.h"
#include "update_plan.h"

namespace {
std::mutex g_statusLock;

struct UpdateTargets {
  HWND dialog = nullptr;
  HWND status = nullptr;
  HWND progress = nullptr;
} g_targets;
}  // namespace

void CaptureUpdateTargets(const CPellworthDlg& dlg) {
  g_targets = UpdateTargets{dlg.m_hWnd, dlg.m_lblStatus.m_hWnd, dlg.m_progress.m_hWnd};
}

void ShowStatus(const CString& text, bool log) {
  std::lock_guard<std::mutex> lock(g_statusLock);
  g_strStatus = text;
  CString copy = g_strStatus;
  PostLabelText(g_targets.status, copy);
  if (log) WriteLog(copy);
}

void ShowProgress(int percent) {
  g_pMainDlg->m_nProgress = percent;
  PostProgress(percent);
}

void PostProgress(int percent) {
  if (g_targets.progress) ::PostMessageW(g_targets.progress, WM_PROGRESS_POS, static_cast<WPARAM>(percent), 0);
}

bool SendToDevice(const void* report, ULONG length) {
  return g_pMainDlg->m_hidCom.SendFeature(g_pMainDlg->m_hDevice, report, length);
}

void ForgetDevice() {
  g_pMainDlg->m_bAwaitRestart = true;
  g_pMainDlg->m_hDevice = nullptr;
}

void FailUpdate(const CString& text) {
  // Once the window is gone (closed during the transfer) the box has no owner: the user
  // still learns that the update failed.
  HWND owner = ::IsWindow(g_targets.dialog) ? g_targets.dialog : nullptr;
  if (!::MessageBoxW(owner, text, g_strTitle, MB_OK) && owner) ::MessageBoxW(nullptr, text, g_strTitle, MB_OK);
  ::PostMessageW(g_targets.dialog, WM_CLOSE, 0, 0);
}

void FinishByTimer(UINT elapseMs) { ::SetTimer(g_targets.dialog, TIMER_FINISH, elapseMs, nullptr); }

void GetWindowsVersion(OSVERSIONINFOW* info) {
  OSVERSIONINFOW version{};
  version.dwOSVersionInfoSize = sizeof version;
  ::GetVersionExW(&version);
  CString line;
  line.Format(L"Windows version: %u.%u", version.dwMajorVersion, version.dwMinorVersion);
  WriteLog(line);
  *info = version;
}

UINT RestartWait() {
  OSVERSIONINFOW version;
  GetWindowsVersion(&version);
  return RestartWaitMs(version.dwMajorVersion, version.dwMinorVersion);
}

void Trace(const wchar_t* text) { ::OutputDebugStringW(text); }
