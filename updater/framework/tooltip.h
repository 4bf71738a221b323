// The framework's tooltip control: one tooltip window with tools over areas of its owner,
// which relays its mouse messages to it (RelayEvent).
#pragma once

#include "window.h"

#include <commctrl.h>

class CToolTipCtrl : public CWnd {
 public:
  BOOL Create(CWnd* parent, DWORD style = 0);
  void Activate(BOOL active) { SendMessage(TTM_ACTIVATE, active, 0); }
  BOOL AddTool(CWnd* wnd, LPCWSTR text, const RECT& rect, UINT_PTR toolId);
  void UpdateTipText(LPCWSTR text, CWnd* wnd, UINT_PTR toolId);
  void RelayEvent(MSG* msg) { SendMessage(TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(msg)); }
  int GetToolCount() const { return static_cast<int>(SendMessage(TTM_GETTOOLCOUNT, 0, 0)); }
};
