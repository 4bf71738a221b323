/*
 * Loads a dialog template from the program's resources, creates a modeless window from it, and
 * runs a private message loop until EndDialog or a quit message. The dialog is destroyed when the
 * loop ends.
 */
#include "dialog.h"

INT_PTR CDialog::DoModal() {
  HINSTANCE instance = ::GetModuleHandleW(nullptr);
  HRSRC resource = ::FindResourceW(instance, MAKEINTRESOURCEW(m_nTemplateId), MAKEINTRESOURCEW(5));  // RT_DIALOG
  HGLOBAL loaded = resource ? ::LoadResource(instance, resource) : nullptr;
  auto* dialogTemplate = loaded ? static_cast<const DLGTEMPLATE*>(::LockResource(loaded)) : nullptr;
  // A missing or unloadable template returns -1 before anything is created.
  if (!dialogTemplate) return -1;

  m_bContinueModal = true;
  m_nModalResult = -1;
  // Unhooked right after creation, whether CreateDialogIndirectParamW succeeded or not.
  HookWindowCreate(this);
  HWND hwnd = ::CreateDialogIndirectParamW(instance, dialogTemplate, m_pParent ? m_pParent->m_hWnd : nullptr,
                                           &CDialog::DialogProc, 0);
  UnhookWindowCreate();
  if (!hwnd) return -1;
  INT_PTR result = RunModalLoop();
  // Every run that created the window destroys it here, whatever the result.
  DestroyWindow();
  return result;
}

void CDialog::EndDialog(int result) {
  m_nModalResult = result;
  m_bContinueModal = false;
  // GetMessageW blocks, so a message is posted for the loop to see m_bContinueModal is false.
  if (m_hWnd) ::PostMessageW(m_hWnd, WM_NULL, 0, 0);  // wake the loop
}

INT_PTR CDialog::RunModalLoop() {
  MSG msg;
  while (m_bContinueModal) {
    BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
    // A GetMessageW error ends the loop with whatever result has been set.
    if (got == -1) break;
    if (!got) {  // the program quits: end the dialog and leave the quit message for the caller
      ::PostQuitMessage(static_cast<int>(msg.wParam));
      m_bContinueModal = false;
      m_nModalResult = -1;
      break;
    }
    // A message that a filter handled is neither translated nor dispatched.
    if (!PreTranslateChain(&msg)) {
      ::TranslateMessage(&msg);
      ::DispatchMessageW(&msg);
    }
  }
  return m_nModalResult;
}

BOOL CDialog::PreTranslateChain(MSG* msg) {
  // From the message's window up to the dialog; the dialog itself comes last.
  for (HWND hwnd = msg->hwnd; hwnd && hwnd != m_hWnd; hwnd = ::GetParent(hwnd)) {
    // Only windows that have a permanent framework object get a PreTranslateMessage call.
    CWnd* wnd = FromHandlePermanent(hwnd);
    if (wnd && wnd->PreTranslateMessage(msg)) return TRUE;
  }
  return PreTranslateMessage(msg);
}

BOOL CDialog::PreTranslateMessage(MSG* msg) {
  // IsDialogMessageW handles the dialog's keyboard navigation, such as Tab between controls and
  // Enter or Esc as OK and Cancel.
  return m_hWnd && ::IsDialogMessageW(m_hWnd, msg);
}

LRESULT CDialog::WindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_INITDIALOG) return OnInitDialog();
  return CWnd::WindowProc(message, wparam, lparam);
}

BOOL CDialog::OnCmdMsg(UINT id, int code) {
  if (code == BN_CLICKED) {
    // Clicks on IDOK and IDCANCEL end the dialog through the overridable OnOK and OnCancel; other
    // commands go to the window base.
    if (id == IDOK) {
      OnOK();
      return TRUE;
    }
    if (id == IDCANCEL) {
      OnCancel();
      return TRUE;
    }
  }
  return CWnd::OnCmdMsg(id, code);
}
