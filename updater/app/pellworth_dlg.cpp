/*
 * Runs the updater's start-up and handles the dialog's own messages. OnInitDialog finds the
 * program folder, reads the device ids from info.ini, searches for the device, and checks that the
 * configured firmware file exists. It then registers for USB notifications, loads the skin and
 * posts both version texts; any failed step shows a box and posts the quit message. OpenDevice
 * fills m_hDevice through m_hidCom, and the version queries read it.
 */
#include "pellworth_dlg.h"

#include "../transfer/transfer_methods.h"
#include "config.h"
#include "../skin/label_text.h"
#include "log_writer.h"
#include "version_text.h"

CPellworthDlg* g_pMainDlg = nullptr;
wchar_t g_szExeDir[260] = {};

namespace {
constexpr wchar_t kFontFile[] = L"MaxOffcPro-Extlight.ttf";
constexpr UINT kNoHandlingMessage = 0x502;
}  // namespace

BEGIN_MESSAGE_MAP(CPellworthDlg, CDialogEx)
ON_MESSAGE(WM_SYSCOMMAND, OnSysCommand)
ON_MESSAGE(WM_PAINT, OnPaint)
ON_MESSAGE(WM_QUERYDRAGICON, OnQueryDragIcon)
ON_MESSAGE(WM_TIMER, OnTimer)
ON_MESSAGE(WM_NCHITTEST, OnNcHitTest)
END_MESSAGE_MAP()

CPellworthDlg::CPellworthDlg() : CDialogEx(IDD_PELLWORTH_DIALOG) {
  // A width and height of 0 together with LR_DEFAULTSIZE load the icon at the system's default
  // icon size; the destructor destroys it.
  m_hIcon = static_cast<HICON>(::LoadImageW(::GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDR_MAINFRAME), IMAGE_ICON,
                                            0, 0, LR_DEFAULTSIZE));
}

CPellworthDlg::~CPellworthDlg() {
  hid_platform::UnregisterNotifications(m_hDevNotify);
  if (m_hIcon) ::DestroyIcon(m_hIcon);
}

// The box is modal, so the quit message is posted only after the box has been dismissed.
void CPellworthDlg::QuitWithMessage(LPCWSTR text, LPCWSTR caption) {
  ::MessageBoxW(m_hWnd, text, caption, MB_OK);
  ::PostQuitMessage(0);
}

// Reads the keys the device search needs. The ids are read as hexadecimal, so PID=00A1 gives 0xA1,
// and a missing key gives 0.
void CPellworthDlg::ReadFirstConfigBlock() {
  LPCWSTR ini = m_strIniPath;
  g_strIcName = ReadIniString(ini, kIniSection, L"IC_NAME", L"");
  g_strTitle = ReadIniString(ini, kIniSection, L"TITLE", kDefaultTitle);
  m_nPid = ReadIniHex(ini, kIniSection, L"PID");
  m_nVid = ReadIniHex(ini, kIniSection, L"VID");
  m_nUsagePage = ReadIniHex(ini, kIniSection, L"USAGEPAGE");
  m_nUsage = ReadIniHex(ini, kIniSection, L"USAGE");
  m_nPidBoot = ReadIniHex(ini, kIniSection, L"PID_BOOTLOADER");
  m_nVidBoot = ReadIniHex(ini, kIniSection, L"VID_BOOTLOADER");
  m_nUsagePageBoot = ReadIniHex(ini, kIniSection, L"USAGEPAGE_BOOTLOADER");
  m_nUsageBoot = ReadIniHex(ini, kIniSection, L"USAGE_BOOTLOADER");
  m_bSetDefault = ReadIniInt(ini, kIniSection, L"SETDEFAULT");
  m_nDefaultLength = ReadIniInt(ini, kIniSection, L"DEFAULTLENGTH");
}

// The device search of the start-up and of the re-detection: the normal ids, then the bootloader ids.
bool CPellworthDlg::FindDevice() {
  if (OpenDevice(m_nVid, m_nPid, m_nUsagePage, m_nUsage)) {
    m_nCurVid = m_nVid;
    m_nCurPid = m_nPid;
    return true;
  }
  if (OpenDevice(m_nVidBoot, m_nPidBoot, m_nUsagePageBoot, m_nUsageBoot)) {
    m_nCurVid = m_nVidBoot;
    m_nCurPid = m_nPidBoot;
    m_bInBootloader = true;
    return true;
  }
  return false;
}

BOOL CPellworthDlg::OnInitDialog() {
  CDialogEx::OnInitDialog();
  SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hIcon));
  SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hIcon));
  g_pMainDlg = this;

  ProgramFolder folder;
  CString exeDir;
  if (!GetProgramFolder(&folder) || !ComposePath(folder, L"info", L"ini", &m_strIniPath) ||
      !ComposePath(folder, L"", L"", &exeDir)) {
    QuitWithMessage(L"The program's folder path is too long.", kDefaultTitle);
    return TRUE;
  }
  // ComposePath refused any path of 260 characters or more, so the copy fits.
  wcscpy_s(g_szExeDir, 260, exeDir);

  ::AddFontResourceExW(kFontFile, FR_PRIVATE, nullptr);
  ReadFirstConfigBlock();

  if (!FindDevice()) {
    WriteLog(L"No Device");
    QuitWithMessage(L"No device found.\nPlease connect your device to get started.", g_strTitle);
    return TRUE;
  }

  // TITLE is read again with an empty default, so without the key the window text is empty while
  // g_strTitle holds the default title.
  SetWindowText(ReadIniString(m_strIniPath, kIniSection, L"TITLE", L""));
  g_strFwChecksum = ReadIniString(m_strIniPath, kIniSection, L"FWCHECKSUM", L"");
  g_strFwType = ReadIniString(m_strIniPath, kIniSection, L"FWTYPE", L"");
  g_strFwExt = ReduceFwExt(ReadIniString(m_strIniPath, kIniSection, L"FWEXT", L""));
  CString firmwarePath;
  // An FWEXT other than "hex" becomes "bin", so FWFILE fw with FWEXT txt gives fw.bin in the
  // program folder.
  if (!ComposePath(folder, ReadIniString(m_strIniPath, kIniSection, L"FWFILE", L""), g_strFwExt, &firmwarePath)) {
    WriteLog(L"Firmware path too long");
    QuitWithMessage(L"The firmware file path is too long.", g_strTitle);
    return TRUE;
  }
  WIN32_FIND_DATAW found;
  // The search only shows that the file exists; its handle is closed at once.
  HANDLE search = ::FindFirstFileW(firmwarePath, &found);
  if (search == INVALID_HANDLE_VALUE) {
    if (::MessageBoxW(m_hWnd, L"Cannot Read Bin File!", g_strTitle, MB_OK) == IDOK) {
      WriteLog(L"Cannot Read Bin File!");
      ::PostQuitMessage(0);
    }
    return TRUE;
  }
  ::FindClose(search);
  g_strFirmwarePath = firmwarePath;

  // Registration comes only after every check has passed, so each earlier exit leaves m_hDevNotify
  // null for the destructor.
  m_hDevNotify = hid_platform::RegisterUsbNotifications(m_hWnd);
  LoadSkin();

  unsigned int current = GetCurrentFwVersion();
  CString newVersion = ReadIniString(m_strIniPath, kIniSection, L"FWVER", L"");
  // _wtoi takes the leading decimal digits, so FWVER 105 gives 105, while the text itself is
  // padded for its label.
  m_nFwVer = _wtoi(newVersion);
  PadVersionText(newVersion);
  PostLabelText(m_lblNewFw.m_hWnd, newVersion);
  PostLabelText(m_lblCurFw.m_hWnd, DeviceVersionText(current));
  return TRUE;
}

void CPellworthDlg::PostCurrentVersion() { PostLabelText(m_lblCurFw.m_hWnd, DeviceVersionText(GetCurrentFwVersion())); }

bool CPellworthDlg::OpenDevice(int vid, int pid, int usagePage, int usage) {
  m_hidCom.m_nWantedVid = vid;
  m_hidCom.m_nWantedPid = pid;
  m_hidCom.m_nWantedUsagePage = usagePage;
  m_hidCom.m_nWantedUsage = usage;
  // Open uses the wanted ids set just above and fills m_hDevice when it finds the device.
  bool found = m_hidCom.Open(&m_hDevice);
  CString line;
  line.Format(L"Usage : 0x%x, UsagePage : 0x%x ---Open:%x\r\n", usage, usagePage, found ? 1 : 0);
  WriteLog(line);
  if (found) m_nFeatureLen = m_hidCom.m_nFeatureReportLength;
  return found;
}

unsigned int CPellworthDlg::GetCurrentFwVersion() {
  // The handle is null before any find and after a removal, and the version is then 0.
  if (!m_hDevice.load()) return 0;
  return QueryMerrowFwVersion(m_hidCom.m_attributes.VersionNumber);
}

LRESULT CPellworthDlg::OnPaint(WPARAM, LPARAM) {
  if (IsIconic()) {
    CPaintDC dc(this);
    SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.m_hDC), 0);
    RECT rect;
    GetClientRect(&rect);
    // Centres the icon: a client 40 pixels wide with a 32-pixel icon gives x = (40 - 32 + 1) / 2 =
    // 4.
    int x = (rect.right - rect.left - ::GetSystemMetrics(SM_CXICON) + 1) / 2;
    int y = (rect.bottom - rect.top - ::GetSystemMetrics(SM_CYICON) + 1) / 2;
    dc.DrawIcon(x, y, m_hIcon);
    return 0;
  }
  CPaintDC dc(this);
  CDC memory;
  memory.CreateCompatibleDC(&dc);
  HGDIOBJ previous = nullptr;
  // Without a BASE picture nothing is selected into the memory DC, and nothing needs restoring
  // afterwards.
  if (m_bmpBase.GetSafeHandle()) previous = memory.SelectObject(&m_bmpBase);
  RECT rect;
  GetClientRect(&rect);
  dc.BitBlt(0, 0, rect.right - rect.left, rect.bottom - rect.top, &memory, 0, 0, SRCCOPY);
  if (previous) memory.SelectObject(previous);
  Default();
  return 0;
}

BOOL CPellworthDlg::OnCommand(WPARAM wparam, LPARAM lparam) {
  HWND from = reinterpret_cast<HWND>(lparam);
  // Each button is matched by the window handle carried in lparam, and the command still goes on
  // to the base handling.
  if (from && from == m_btnUpdate.m_hWnd) StartUpdate();
  if (from && from == m_btnClose.m_hWnd) PostMessage(WM_CLOSE);
  return CWnd::OnCommand(wparam, lparam);
}

LRESULT CPellworthDlg::DefWindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == kNoHandlingMessage) return 1;
  if (message == WM_DEVICECHANGE) OnDeviceChange(wparam, lparam);
  // Removes the private font added in OnInitDialog; the message itself still goes on to the
  // default handling.
  if (message == WM_CLOSE) ::RemoveFontResourceExW(kFontFile, FR_PRIVATE, nullptr);
  return CDialogEx::DefWindowProc(message, wparam, lparam);
}
