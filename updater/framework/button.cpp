/*
 * Reflected WM_DRAWITEM goes to DrawItem and counts as handled.
 */
#include "button.h"

BOOL CButton::OnChildNotify(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) {
  if (message != WM_DRAWITEM) return CWnd::OnChildNotify(message, wparam, lparam, result);
  DrawItem(reinterpret_cast<DRAWITEMSTRUCT*>(lparam));
  *result = TRUE;
  return TRUE;
}
