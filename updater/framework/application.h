// The framework's application object: one per program, constructed before WinMain, and
// started by the framework's WinMain through InitInstance.
#pragma once

#include "window.h"

// Restart-manager support flags of the application.
constexpr DWORD AFX_RESTART_MANAGER_SUPPORT_RESTART = 0x01;

class CWinApp {
 public:
  explicit CWinApp(LPCWSTR appName = nullptr);
  CWinApp(const CWinApp&) = delete;
  CWinApp& operator=(const CWinApp&) = delete;
  virtual ~CWinApp();

  // Start-up; the base registers the program with the restart manager when asked to.
  // FALSE ends the program when it returns.
  virtual BOOL InitInstance();
  virtual int ExitInstance() { return 0; }

  // Names the registry key for the program's settings (nothing is stored under it).
  void SetRegistryKey(LPCWSTR company) { m_strRegistryKey = company; }

  // The framework's message box: the main window as owner, the application name as caption.
  int DoMessageBox(LPCWSTR text, UINT type) const;

  CString m_strAppName;      // program file's base name unless the constructor named one
  CString m_strRegistryKey;  // set by SetRegistryKey
  DWORD m_dwRestartManagerSupportFlags = 0;
  CWnd* m_pMainWnd = nullptr;
  HINSTANCE m_hInstance = nullptr;

  // Called by the framework's WinMain before InitInstance.
  void SetCurrentHandles(HINSTANCE instance);
};

CWinApp* AfxGetApp();
int AfxMessageBox(LPCWSTR text, UINT type = MB_OK);
