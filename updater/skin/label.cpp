#include "label.h"

#include <cstdlib>

#include "label_text.h"
#include "skin_bitmap.h"

namespace {
constexpr UINT kLabelFormat = DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS;  // with the alignment
}  // namespace

BEGIN_MESSAGE_MAP(XLabel, CWnd)
ON_MESSAGE(WM_NCHITTEST, OnNcHitTest)
ON_MESSAGE(WM_PAINT, OnPaint)
END_MESSAGE_MAP()

BOOL XLabel::Create(RECT rect, const CString&, CWnd* parent, UINT id) {
  CreateSkinFont(&m_font, m_nFontHeight, m_nFontWeight);
  return CWnd::Create(nullptr, L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, rect, parent, id);
}

LRESULT XLabel::DefWindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_LABEL_ALIGN) {
    m_nAlign = static_cast<int>(wparam);
    Invalidate();
  } else if (message == WM_LABEL_TEXT) {
    // Null empties the label; a block that PostLabelText did not hand out is ignored.
    if (!lparam) {
      ShowText(L"");
    } else if (wchar_t* text = TakeLabelText(lparam)) {
      ShowText(text);
      std::free(text);
    }
  }
  return CWnd::DefWindowProc(message, wparam, lparam);
}

void XLabel::ShowText(const wchar_t* text) {
  m_strText = text;
  // The window text follows the label's text, so that other programs (a screen reader, the
  // test driver) can read what the label shows.
  ::SetWindowTextW(m_hWnd, text);
  Invalidate();
}

LRESULT XLabel::OnPaint(WPARAM, LPARAM) {
  CPaintDC dc(this);
  RECT client;
  GetClientRect(&client);
  CDC buffer;
  buffer.CreateCompatibleDC(&dc);
  CBitmap canvas;
  canvas.CreateCompatibleBitmap(&dc, client.right, client.bottom);
  HGDIOBJ old = buffer.SelectObject(&canvas);
  DrawSkinPicture(&buffer, &m_bmpBack, client.right, client.bottom);
  if (!m_strText.IsEmpty()) {
    DrawSkinText(&buffer, m_strText, client, static_cast<UINT>(m_nAlign) | kLabelFormat, kSkinTextColour,
                 m_nFontHeight, m_nFontWeight);
  }
  dc.BitBlt(0, 0, client.right, client.bottom, &buffer, 0, 0, SRCCOPY);
  buffer.SelectObject(old);
  return 0;
}
