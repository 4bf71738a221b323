/*
 * Creates plain Update and Close push buttons, each 90 by 30 pixels, in the dialog's bottom-right
 * corner with 12-pixel margins, both with control id 0.
 */
#include "standin_controls.h"

#include "pellworth_dlg.h"

void CreateStandInControls(CPellworthDlg* dlg) {
  RECT client;
  dlg->GetClientRect(&client);
  const int width = 90, height = 30, margin = 12, top = client.bottom - margin - height;
  // The Update button ends 12 pixels left of Close: it spans right-204 to right-114, and Close
  // spans right-102 to right-12.
  RECT update{client.right - 2 * (width + margin), top, client.right - width - 2 * margin, top + height};
  RECT close{client.right - width - margin, top, client.right - margin, top + height};
  const DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
  dlg->m_btnUpdate.Create(L"Update", style, update, dlg, 0);
  dlg->m_btnClose.Create(L"Close", style, close, dlg, 0);
}
