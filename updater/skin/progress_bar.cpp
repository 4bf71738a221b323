/*
 * Draws the bar from m_nPos, which only the posted position message changes: the background, then
 * the fill clipped to ProgressFillWidth, then the percentage, all off-screen.
 */
#include "progress_bar.h"

#include "skin_bitmap.h"

BEGIN_MESSAGE_MAP(XProgressBar, CWnd)
ON_MESSAGE(WM_NCHITTEST, OnNcHitTest)
ON_MESSAGE(WM_PAINT, OnPaint)
END_MESSAGE_MAP()

int ProgressFillWidth(int width, int pos) {
  // Example: pos 150 on a bar 200 pixels wide clamps to 100, gives share 1.0 and returns the full
  // 200; pos -5 gives 0.
  const int percent = pos <= 0 ? 0 : (pos >= 100 ? 100 : pos);
  const float share = static_cast<float>(percent / 100.0);
  const float fill = static_cast<float>(width) * share;
  return fill >= static_cast<float>(width) ? width : static_cast<int>(fill);
}

void XProgressBar::SetBitmaps(RECT rect, CBitmap* background, CBitmap* fill) {
  CClientDC dc(this);
  CropBitmap(&dc, &m_bmpBack, background, rect);
  CropBitmap(&dc, &m_bmpFill, fill, rect);
}

LRESULT XProgressBar::DefWindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_PROGRESS_POS) {
    // wParam is cut to 32 bits first, so 0xFFFFFFFF arrives as -1 and is drawn as an empty bar
    // without text.
    m_nPos = static_cast<int>(static_cast<DWORD>(wparam));
    Invalidate();
  }
  return CWnd::DefWindowProc(message, wparam, lparam);
}

LRESULT XProgressBar::OnPaint(WPARAM, LPARAM) {
  RECT client;
  GetClientRect(&client);
  const int fill = ProgressFillWidth(client.right, m_nPos);
  CPaintDC dc(this);
  CDC buffer;
  buffer.CreateCompatibleDC(&dc);
  CBitmap canvas;
  canvas.CreateCompatibleBitmap(&dc, client.right, client.bottom);
  HGDIOBJ old = buffer.SelectObject(&canvas);
  DrawSkinPicture(&buffer, &m_bmpBack, client.right, client.bottom);
  DrawSkinPicture(&buffer, &m_bmpFill, fill, client.bottom, kMissingFillColour);
  // The text shows the unclamped m_nPos and is therefore drawn only when it is already in range.
  if (m_nPos >= 0 && m_nPos <= 100) {
    CString text;
    text.Format(L"%d%%", m_nPos);
    DrawSkinText(&buffer, text, client, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS, kSkinTextColour,
                 m_nFontHeight, m_nFontWeight);
  }
  dc.BitBlt(0, 0, client.right, client.bottom, &buffer, 0, 0, SRCCOPY);
  buffer.SelectObject(old);
  return 0;
}
