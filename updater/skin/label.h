// The skinned one-line label. Its text and alignment change only through posted
// messages (label_text.h), so that any thread can set them.
#pragma once

#include "../framework/gdi.h"
#include "../framework/window.h"

class XLabel : public CWnd {
 public:
  BOOL Create(RECT rect, const CString& text, CWnd* parent, UINT id);

  int m_nFontHeight = 20;
  int m_nFontWeight = 500;
  CString m_strText;
  CBitmap m_bmpBack;
  CFont m_font;
  int m_nAlign = 0;

 protected:
  LRESULT DefWindowProc(UINT message, WPARAM wparam, LPARAM lparam) override;
  LRESULT OnNcHitTest(WPARAM, LPARAM) { return HTTRANSPARENT; }
  DECLARE_MESSAGE_MAP()
};
