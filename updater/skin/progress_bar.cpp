#include "progress_bar.h"

#include "../app/label_text.h"

BEGIN_MESSAGE_MAP(XProgressBar, CWnd)
ON_MESSAGE(WM_NCHITTEST, OnNcHitTest)
END_MESSAGE_MAP()

LRESULT XProgressBar::DefWindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_PROGRESS_POS) {
    m_nPos = static_cast<int>(static_cast<DWORD>(wparam));
    Invalidate();
  }
  return CWnd::DefWindowProc(message, wparam, lparam);
}
