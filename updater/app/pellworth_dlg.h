// The updater's only window: a borderless dialog that holds all of the program's state
// and runs the start-up sequence.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "../framework/dialog.h"
#include "../framework/gdi.h"
#include "../framework/worker_thread.h"
#include "../hid/hid_com.h"
#include "../skin/bitmap_button.h"
#include "../skin/label.h"
#include "../skin/progress_bar.h"
#include "update_plan.h"

class CPellworthDlg;

// What the update worker works on, written on the UI thread before the worker starts (the
// thread's start orders these writes before its reads): the firmware file's bytes as they
// were checked at the click, and the ids the device was found by when the worker started,
// taken as one pair.
struct UpdateJob {
  std::vector<uint8_t> firmware;
  int vid = 0;
  int pid = 0;
};

extern CPellworthDlg* g_pMainDlg;  // set at the start of OnInitDialog, never cleared
extern wchar_t g_szExeDir[260];    // drive and folder of the program, with a trailing backslash

constexpr UINT IDD_PELLWORTH_DIALOG = 102;
constexpr UINT IDR_MAINFRAME = 128;

class CPellworthDlg : public CDialogEx {
 public:
  CPellworthDlg();
  ~CPellworthDlg() override;

  int m_nVid = 0;
  int m_nPid = 0;
  int m_nUsagePage = 0;
  int m_nUsage = 0;
  int m_nFwVer = 0;
  int m_nVidBoot = 0;
  int m_nPidBoot = 0;
  int m_nUsagePageBoot = 0;
  int m_nUsageBoot = 0;
  // The ids the device search found the device by (UI thread only: the worker gets the
  // pair through m_job).
  int m_nCurVid = 0;
  int m_nCurPid = 0;
  int m_bSetDefault = 0;
  int m_nDefaultLength = 0;
  int m_nProgress = 0;
  CBitmap m_bmpBase;
  CBitmap m_bmpNormal;
  CBitmap m_bmpOver;
  CBitmap m_bmpDown;
  CBitmap m_bmpDisabled;
  CHIDCom m_hidCom;
  std::atomic<HANDLE> m_hDevice{nullptr};
  HDEVNOTIFY m_hDevNotify = nullptr;
  int m_nFeatureLen = 0;
  std::atomic<bool> m_bInBootloader{false};
  CBitmapBtn2 m_btnClose;
  CBitmapBtn2 m_btnUpdate;
  XLabel m_lblStatus;
  XLabel m_lblCurFw;
  XLabel m_lblNewFw;
  XLabel m_lblTitle;
  XLabel m_lblCurFwTxt;
  XLabel m_lblNewFwTxt;
  XProgressBar m_progress;
  HICON m_hIcon = nullptr;
  CString m_strIniPath;  // info.ini in the program folder
  // Set when a transfer restarted the device: the finish then waits for it in normal mode.
  std::atomic<bool> m_bAwaitRestart{false};
  // Time limits of the controller's waits (UI thread only).
  WaitLimit m_waitBootloader;
  WaitLimit m_waitInstall;
  WaitLimit m_waitFinish;
  bool m_bFinishWaiting = false;
  // What the update worker works on (update_controller.cpp).
  UpdateJob m_job;
  // The update worker. Declared last so that it is destroyed first: the dialog waits for a
  // running worker before any state the worker uses goes away.
  CWorkerThread m_worker;

  // Looks for the device by one set of ids; sets m_hDevice and m_nFeatureLen when found.
  bool OpenDevice(int vid, int pid, int usagePage, int usage);
  // The device's current firmware version: the MERROW device's answer, else the HID
  // version number of the main interface.
  unsigned int GetCurrentFwVersion();
  // Posts the current version to its label.
  void PostCurrentVersion();
  // The start-up search again, by the normal and then the bootloader ids; unless quiet,
  // refreshes the current version of a device found in normal mode.
  bool RedetectDevice(bool quiet);

  // The Update button's action (update_controller.cpp).
  void StartUpdate();
  // The update worker's thread routine: runs the transfer method of the configuration.
  static DWORD WINAPI UpdateWorkerThread(LPVOID param);

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override {}
  BOOL OnCommand(WPARAM wparam, LPARAM lparam) override;
  LRESULT DefWindowProc(UINT message, WPARAM wparam, LPARAM lparam) override;

  LRESULT OnSysCommand(WPARAM, LPARAM) { return Default(); }
  LRESULT OnPaint(WPARAM, LPARAM);
  LRESULT OnQueryDragIcon(WPARAM, LPARAM) { return Default(); }
  LRESULT OnTimer(WPARAM id, LPARAM);
  LRESULT OnNcHitTest(WPARAM, LPARAM) { return HTCAPTION; }
  DECLARE_MESSAGE_MAP()

 private:
  // Ends the start-up with a box captioned by caption and the program's end.
  void QuitWithMessage(LPCWSTR text, LPCWSTR caption);
  bool FindDevice();
  // WM_DEVICECHANGE: a removal of the device forgets its handle, an arrival re-detects it.
  void OnDeviceChange(WPARAM event, LPARAM record);
  void ReadFirstConfigBlock();

  // The skin (skin_loader.cpp): sizes the window to the BASE picture and creates the
  // buttons, labels and progress bar from Skins.xml, Buttons.xml and the pictures.
  void LoadSkin();
  void CreateSkinButton(CBitmapBtn2& button, const CString& value);
  void CreateSkinLabel(XLabel& label, const CString& value);
};
