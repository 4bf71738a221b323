// The skinned progress bar; its position changes only through posted WM_USER messages.
#pragma once

#include "../framework/gdi.h"
#include "../framework/window.h"

class XProgressBar : public CWnd {
 public:
  int m_nFontHeight = 20;
  int m_nFontWeight = 500;
  int m_nPos = 0;
  CFont m_font;
  CBitmap m_bmpBack;
  CBitmap m_bmpFill;

 protected:
  LRESULT DefWindowProc(UINT message, WPARAM wparam, LPARAM lparam) override;
  LRESULT OnNcHitTest(WPARAM, LPARAM) { return HTTRANSPARENT; }
  DECLARE_MESSAGE_MAP()
};
