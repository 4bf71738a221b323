// The skinned progress bar: a background and a fill cut from the skin, with the position as
// a centred percentage. Its position changes only through posted WM_USER messages; it is
// transparent to the mouse.
#pragma once

#include <climits>

#include "../framework/gdi.h"
#include "../framework/window.h"

constexpr UINT WM_PROGRESS_POS = WM_USER;  // wParam: position 0..100

// Pixels of fill for a bar width pixels wide at pos percent: pos clamped to 0..100, then
// (pos / 100) * width in single precision, truncated (53 % of 100 pixels fills 52).
int ProgressFillWidth(int width, int pos);

class XProgressBar : public CWnd {
 public:
  // Cuts the background and the fill at rect out of their sheets.
  void SetBitmaps(RECT rect, CBitmap* background, CBitmap* fill);

  int m_nFontHeight = 20;
  int m_nFontWeight = 500;
  int m_nPos = INT_MIN;  // outside 0..100: drawn clamped and without text
  CFont m_font;
  CBitmap m_bmpBack;
  CBitmap m_bmpFill;

 protected:
  LRESULT DefWindowProc(UINT message, WPARAM wparam, LPARAM lparam) override;
  LRESULT OnNcHitTest(WPARAM, LPARAM) { return HTTRANSPARENT; }
  LRESULT OnPaint(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()
};
