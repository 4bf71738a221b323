/*
 * Creates the one application object, registers the common control classes and runs the main
 * dialog modally; InitInstance returns FALSE once the dialog has closed.
 */
#include "pellworth_app.h"

#include <commctrl.h>

#include "pellworth_dlg.h"

CPellworthApp theApp;

CPellworthApp::CPellworthApp() { m_dwRestartManagerSupportFlags = AFX_RESTART_MANAGER_SUPPORT_RESTART; }

BOOL CPellworthApp::InitInstance() {
  INITCOMMONCONTROLSEX controls{};
  controls.dwSize = sizeof controls;
  controls.dwICC = ICC_WIN95_CLASSES;
  ::InitCommonControlsEx(&controls);
  CWinApp::InitInstance();
  SetRegistryKey(L"本機 AppWizard 所產生的應用程式");
  {
    CPellworthDlg dlg;
    m_pMainWnd = &dlg;
    dlg.DoModal();
    m_pMainWnd = nullptr;
  }
  return FALSE;
}
