// The skinned one-line label: its text over a background cut from the skin. Its text and
// alignment change only through posted messages (label_text.h), so that any thread can set
// them; it is transparent to the mouse, so a press on it drags the window beneath.
#pragma once

#include "../framework/gdi.h"
#include "../framework/window.h"

class XLabel : public CWnd {
 public:
  // Makes the skin font and the window; text is not used (texts come by message).
  BOOL Create(RECT rect, const CString& text, CWnd* parent, UINT id);

  int m_nFontHeight = 20;
  int m_nFontWeight = 500;
  CString m_strText;
  CBitmap m_bmpBack;
  CFont m_font;
  int m_nAlign = 0;  // 0 left, 1 centre, 2 right; set by the first WM_USER

 protected:
  LRESULT DefWindowProc(UINT message, WPARAM wparam, LPARAM lparam) override;
  LRESULT OnNcHitTest(WPARAM, LPARAM) { return HTTRANSPARENT; }
  LRESULT OnPaint(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()

 private:
  void ShowText(const wchar_t* text);
};
