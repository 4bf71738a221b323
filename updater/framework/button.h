// The framework's push button: a window of the system's button class; an owner-drawn
// button draws itself when its parent reflects WM_DRAWITEM to it.
#pragma once

#include "window.h"

class CButton : public CWnd {
 public:
  BOOL Create(LPCWSTR caption, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CWnd::Create(L"BUTTON", caption, style, rect, parent, id);
  }
  BOOL OnChildNotify(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result) override;

 protected:
  virtual void DrawItem(DRAWITEMSTRUCT*) {}
};
