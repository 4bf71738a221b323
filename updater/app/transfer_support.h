// What the update controller and every transfer method use to reach the dialog from any
// thread: the status text under its lock, the progress, the device handle, and the ways an
// update ends. Controls change only through posted messages.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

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
// Posts a text to the status label without touching g_strStatus.
void PostStatus(const wchar_t* text);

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
// A success of the transfer's own: the box and WM_CLOSE to the dialog.
void SucceedUpdate();
// A box about the firmware file with the program's name as caption; the window stays open.
void ShowFileFormatError();

// A firmware file's size as its method takes it (size_ok): false after the failure box
// with size_text when the method refuses it.
bool FirmwareSizeAccepted(uint64_t length, bool (*size_ok)(uint64_t length), const wchar_t* size_text);

// Reads the whole firmware file; false when the update ends here: without a word for an
// empty path or a file that cannot be opened, after a failure box for a file that cannot be
// read (or held in memory) or whose size the method refuses (FirmwareSizeAccepted).
bool ReadFirmwareFile(bool (*size_ok)(uint64_t length), const wchar_t* size_text,
                      std::vector<uint8_t>* bytes);

// The firmware file's bytes as the controller checked them at the click: what the worker's
// method sends.
const std::vector<uint8_t>& CheckedFirmware();

// The feature report length of the interface the device handle names now, 0 when there is
// none. A method whose reports are longer stops before its first report: false after
// the failure box.
bool ReportsFitDevice(size_t reportBytes);

// The Windows version (logged), and the restart wait that follows from it.
void GetWindowsVersion(OSVERSIONINFOW* info);
UINT RestartWait();

// A line for the debugger.
void Trace(const wchar_t* text);
