#include "label.h"

#include <cstdlib>

#include "../app/label_text.h"

BEGIN_MESSAGE_MAP(XLabel, CWnd)
ON_MESSAGE(WM_NCHITTEST, OnNcHitTest)
END_MESSAGE_MAP()

BOOL XLabel::Create(RECT rect, const CString&, CWnd* parent, UINT id) {
  m_font.CreateFont(m_nFontHeight, 0, 0, 0, m_nFontWeight, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                    CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, L"Max Offc Pro Extlight");
  return CWnd::Create(nullptr, L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, rect, parent, id);
}

LRESULT XLabel::DefWindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_LABEL_ALIGN) {
    m_nAlign = static_cast<int>(wparam);
    Invalidate();
  } else if (message == WM_LABEL_TEXT) {
    // Null empties the label; a block that PostLabelText did not hand out is ignored.
    if (!lparam) {
      m_strText.Empty();
      Invalidate();
    } else if (wchar_t* text = TakeLabelText(lparam)) {
      m_strText = text;
      std::free(text);
      Invalidate();
    }
  }
  return CWnd::DefWindowProc(message, wparam, lparam);
}
