/*
 * Carries an update's status text, progress and end boxes from any thread to the dialog by posting
 * to window handles captured beforehand, and reads and size-checks the firmware file for the
 * transfer methods. CaptureUpdateTargets must run first; before that the handles are null, and
 * posts to them go nowhere. The status text is the only state shared under a lock. Every failure
 * path shows a box and then posts WM_CLOSE to the dialog, while success by timer defers to the
 * dialog's finishing timer.
 */
#include "transfer_support.h"

#include <cstdio>
#include <mutex>
#include <new>

#include "../framework/application.h"
#include "config.h"
#include "../skin/label_text.h"
#include "../skin/progress_bar.h"
#include "log_writer.h"
#include "pellworth_dlg.h"
#include "update_plan.h"

namespace {
// Serializes ShowStatus so the global text, the posted text and the logged text come from the same
// write.
std::mutex g_statusLock;

// Written by the UI thread, then only read by the worker.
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
  // The post and the log use this local copy, not the global that another thread may set next.
  CString copy = g_strStatus;
  PostLabelText(g_targets.status, copy);
  if (log) WriteLog(copy);
}

void ShowProgress(int percent) {
  // Unlike the status, the progress is stored without a lock.
  g_pMainDlg->m_nProgress = percent;
  PostProgress(percent);
}

void PostProgress(int percent) {
  // A null bar handle drops the position, as happens before capture or while the bar has no
  // window.
  if (g_targets.progress) ::PostMessageW(g_targets.progress, WM_PROGRESS_POS, static_cast<WPARAM>(percent), 0);
}

void PostStatus(const wchar_t* text) { PostLabelText(g_targets.status, text); }

bool SendToDevice(const void* report, ULONG length) {
  return g_pMainDlg->m_hidCom.SendFeature(g_pMainDlg->m_hDevice, report, length);
}

void ForgetDevice() {
  // m_bAwaitRestart makes the finish accept the device only under its normal ids.
  g_pMainDlg->m_bAwaitRestart = true;
  g_pMainDlg->m_hDevice = nullptr;
}

namespace {
// The box that ends an update, owned by the dialog. Once the window is gone (closed during
// the transfer) the box has no owner: the user still learns how the update ended.
void ShowEndBox(const CString& text) {
  // The box is ownerless once the dialog window no longer exists.
  HWND owner = ::IsWindow(g_targets.dialog) ? g_targets.dialog : nullptr;
  // MessageBoxW returns 0 on failure; an owned box that fails is shown again without an owner, so
  // the result is still seen.
  if (!::MessageBoxW(owner, text, g_strTitle, MB_OK) && owner) ::MessageBoxW(nullptr, text, g_strTitle, MB_OK);
}
}  // namespace

void FailUpdate(const CString& text) {
  ShowEndBox(text);
  ::PostMessageW(g_targets.dialog, WM_CLOSE, 0, 0);
}

void SucceedUpdate() {
  ShowEndBox(L"Your device has been successfully updated.");
  ::PostMessageW(g_targets.dialog, WM_CLOSE, 0, 0);
}

// The framework's own box: the application name as caption.
void ShowFileFormatError() { AfxMessageBox(L"File format error", MB_OK); }

// TIMER_FINISH fires on the dialog's thread, and Finish there waits for the device to come back.
void FinishByTimer(UINT elapseMs) { ::SetTimer(g_targets.dialog, TIMER_FINISH, elapseMs, nullptr); }

namespace {
constexpr wchar_t kFileReadText[] = L"Update failed.\nThe firmware file cannot be read.";

// Closes the file on every return from ReadFirmwareFile; a null handle is left alone.
struct File {
  FILE* file;
  ~File() {
    if (file) std::fclose(file);
  }
};

// Room for the whole file; false when there is not enough memory.
bool Allocate(size_t length, std::vector<uint8_t>* bytes) {
  try {
    // Zero-filled to the full length first, so that fread can fill data() directly.
    bytes->assign(length, 0);
  } catch (const std::bad_alloc&) {
    WriteLog(L"No memory for the firmware file");
    return false;
  }
  return true;
}
}  // namespace

bool FirmwareSizeAccepted(uint64_t length, bool (*size_ok)(uint64_t length), const wchar_t* size_text) {
  // size_ok is the method's own rule; on refusal the size is logged and the update fails with
  // size_text.
  if (size_ok(length)) return true;
  CString line;
  line.Format(L"Firmware file of %llu bytes refused", static_cast<unsigned long long>(length));
  WriteLog(line);
  FailUpdate(size_text);
  return false;
}

bool ReadFirmwareFile(bool (*size_ok)(uint64_t length), const wchar_t* size_text,
                      std::vector<uint8_t>* bytes) {
  if (g_strFirmwarePath.IsEmpty()) {
    Trace(L"Please select a file");
    return false;
  }
  File file{_wfopen(g_strFirmwarePath, L"rb")};
  if (!file.file) {
    Trace(L"Fail to Read file");
    return false;
  }
  // The length stays -1 when the seek fails, and _ftelli64 also returns -1 on error, so one test
  // covers both.
  long long length = -1;
  if (_fseeki64(file.file, 0, SEEK_END) == 0) length = _ftelli64(file.file);
  // The file must be rewound to the start before the read, because measuring its length left it at
  // the end.
  if (length < 0 || _fseeki64(file.file, 0, SEEK_SET) != 0) {
    FailUpdate(kFileReadText);
    return false;
  }
  if (!FirmwareSizeAccepted(static_cast<uint64_t>(length), size_ok, size_text)) return false;
  if (!Allocate(static_cast<size_t>(length), bytes) ||
      std::fread(bytes->data(), 1, bytes->size(), file.file) != bytes->size()) {
    FailUpdate(kFileReadText);
    return false;
  }
  return true;
}

const std::vector<uint8_t>& CheckedFirmware() { return g_pMainDlg->m_job.firmware; }

bool ReportsFitDevice(size_t reportBytes) {
  size_t length = g_pMainDlg->m_hidCom.FeatureLength(g_pMainDlg->m_hDevice);
  // Length 0 means no device handle now, so the check passes. A 64-byte report fits a 65-byte
  // feature length, while 80 bytes would not and ends the update.
  if (length == 0 || reportBytes <= length) return true;  // no device now: the sends decide
  CString line;
  line.Format(L"Reports of %u bytes do not fit the device's %u", static_cast<unsigned>(reportBytes),
              static_cast<unsigned>(length));
  WriteLog(line);
  FailUpdate(kUpdateFailedText);
  return false;
}

void GetWindowsVersion(OSVERSIONINFOW* info) {
  // Zero-initialized, so a failed GetVersionExW logs and returns version 0.0.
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
  // RestartWaitMs maps the logged major and minor numbers to milliseconds.
  return RestartWaitMs(version.dwMajorVersion, version.dwMinorVersion);
}

void Trace(const wchar_t* text) { ::OutputDebugStringW(text); }
