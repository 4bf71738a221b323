// What the update controller and every transfer method use to reach the dialog from any
// thread: the status text under its lock, the progress, the device handle, and the ways an
// update ends. Controls change only through posted messages.
#pragma once

#include <windows.h>

#include "../framework/wide_string.h"

class CPellworthDlg;

constexpr wchar_t kUpdateFailedText[] = L"Update failed.\nPlease check USB connection and try again.";

// Takes the windows that an update posts to; the UI thread calls it before the update's
// first message, so the worker never reads a control while the UI thread changes it.
void CaptureUpdateTargets(const CPellworthDlg& dlg);

// Sets g_strStatus and posts a copy to the status label (and logs it when asked), as one
// step under the status lock.
void ShowStatus(const CString& text, bool log = false);
// Stores the progress in m_nProgress and posts it to the bar.
void ShowProgress(int percent);
// Posts a position to the bar without storing it.
void PostProgress(int percent);

// Sends a feature report on the device handle current now; false when there is none or
// the device refused it.
bool SendToDevice(const void* report, ULONG length);
// The device restarts: its handle is forgotten, and the finish waits until the device is
// back by its normal ids.
void ForgetDevice();

// A failure: the box (owned by the dialog while it exists) and WM_CLOSE to the dialog.
void FailUpdate(const CString& text);
// The transfer is done: the finishing timer takes over after elapseMs.
void FinishByTimer(UINT elapseMs);

// The Windows version (logged), and the restart wait that follows from it.
void GetWindowsVersion(OSVERSIONINFOW* info);
UINT RestartWait();

// A line for the debugger.
void Trace(const wchar_t* text);
