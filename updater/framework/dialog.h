// The framework's dialog: created from a dialog template resource and run modally by our
// own message loop, with default processing through the dialog manager's procedure.
#pragma once

#include "window.h"

class CDialog : public CWnd {
 public:
  explicit CDialog(UINT templateId, CWnd* parent = nullptr) : m_nTemplateId(templateId), m_pParent(parent) {}

  // Creates the dialog from its template, runs it until EndDialog or a quit message
  // (result -1, the quit message is posted again) and destroys the window.
  virtual INT_PTR DoModal();
  void EndDialog(int result);

  // Modal loop filter: the dialog manager's keyboard handling.
  BOOL PreTranslateMessage(MSG* msg) override;

 protected:
  virtual BOOL OnInitDialog() { return TRUE; }
  virtual void OnOK() { EndDialog(IDOK); }
  virtual void OnCancel() { EndDialog(IDCANCEL); }

  LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam) override;
  BOOL OnCmdMsg(UINT id, int code) override;

 private:
  static INT_PTR CALLBACK DialogProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }
  INT_PTR RunModalLoop();
  BOOL PreTranslateChain(MSG* msg);

  UINT m_nTemplateId;
  CWnd* m_pParent;
  bool m_bContinueModal = false;
  INT_PTR m_nModalResult = -1;
};

// The dialog base the program's main dialog derives from.
class CDialogEx : public CDialog {
 public:
  using CDialog::CDialog;
};
