/*
 * Keeps one global pointer to the application object for AfxGetApp and AfxMessageBox, and fills in
 * the application name from the module file when none was given.
 */
#include "application.h"

namespace {
CWinApp* g_pApp = nullptr;
}

// The most recently constructed application becomes the global one.
CWinApp::CWinApp(LPCWSTR appName) : m_strAppName(appName) { g_pApp = this; }

CWinApp::~CWinApp() {
  // Clears the pointer only if it still names this object, so destroying an earlier object leaves
  // a later one registered.
  if (g_pApp == this) g_pApp = nullptr;
}

CWinApp* AfxGetApp() { return g_pApp; }

void CWinApp::SetCurrentHandles(HINSTANCE instance) {
  m_hInstance = instance;
  if (!m_strAppName.IsEmpty()) return;
  wchar_t path[MAX_PATH];
  DWORD length = ::GetModuleFileNameW(instance, path, MAX_PATH);
  // A path that filled the whole buffer may be cut off, so the name stays empty.
  if (length == 0 || length >= MAX_PATH) return;  // leave the name empty rather than cut
  wchar_t name[MAX_PATH];
  if (_wsplitpath_s(path, nullptr, 0, nullptr, 0, name, MAX_PATH, nullptr, 0) == 0) m_strAppName = name;
}

BOOL CWinApp::InitInstance() {
  if (m_dwRestartManagerSupportFlags & AFX_RESTART_MANAGER_SUPPORT_RESTART) {
    ::RegisterApplicationRestart(nullptr, 0);
  }
  return TRUE;
}

int CWinApp::DoMessageBox(LPCWSTR text, UINT type) const {
  HWND owner = m_pMainWnd ? m_pMainWnd->m_hWnd : nullptr;
  return ::MessageBoxW(owner, text, m_strAppName, type);
}

int AfxMessageBox(LPCWSTR text, UINT type) {
  CWinApp* app = AfxGetApp();
  // Without an application object the box has no owner and the system's default caption.
  return app ? app->DoMessageBox(text, type) : ::MessageBoxW(nullptr, text, nullptr, type);
}
