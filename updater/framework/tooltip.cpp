/*
 * Wraps the common-controls tooltip window, passing each tool to it in a TOOLINFOW message.
 */
#include "tooltip.h"

namespace {
// uFlags stays 0, so uId is an id rather than a window handle; the owner window and uId together
// identify the tool.
TOOLINFOW ToolInfo(CWnd* wnd, UINT_PTR toolId, LPCWSTR text) {
  TOOLINFOW info{};
  info.cbSize = sizeof info;
  info.hwnd = wnd->m_hWnd;
  info.uId = toolId;
  info.lpszText = const_cast<LPWSTR>(text);
  return info;
}
}  // namespace

BOOL CToolTipCtrl::Create(CWnd* parent, DWORD style) {
  return CreateEx(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | style, RECT{}, parent, 0);
}

BOOL CToolTipCtrl::AddTool(CWnd* wnd, LPCWSTR text, const RECT& rect, UINT_PTR toolId) {
  TOOLINFOW info = ToolInfo(wnd, toolId, text);
  info.rect = rect;
  return static_cast<BOOL>(SendMessage(TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info)));
}

// Finds the tool added by AddTool through the same window and id.
void CToolTipCtrl::UpdateTipText(LPCWSTR text, CWnd* wnd, UINT_PTR toolId) {
  TOOLINFOW info = ToolInfo(wnd, toolId, text);
  SendMessage(TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&info));
}
