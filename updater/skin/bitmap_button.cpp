/*
 * Gives the skinned button its behaviour. SetBitmaps cuts the four state pictures, and DrawItem
 * picks one of them from the checked flag, the pressed and disabled item state and m_bHover, then
 * draws the caption over it through an off-screen bitmap. Hover is tracked by taking the mouse
 * capture on the first move and releasing it once the cursor is over another window, and every
 * move is forwarded to the parent. The tooltip is created lazily by PreTranslateMessage or
 * SetTooltipText and is fed each message before the button handles it.
 */
#include "bitmap_button.h"

#include <windowsx.h>

namespace {
constexpr UINT_PTR kRepeatTimer = 256;
constexpr UINT_PTR kToolId = 1;
constexpr UINT kCaptionFormat = DT_VCENTER | DT_SINGLELINE | DT_END_ELLIPSIS;

// Example: 1 gives DT_CENTER, 0 gives DT_LEFT, and 2 or -1 both give DT_RIGHT.
UINT CaptionAlignment(int align) {
  if (align == 1) return DT_CENTER;
  if (align == 0) return DT_LEFT;
  return DT_RIGHT;
}
}  // namespace

BEGIN_MESSAGE_MAP(CBitmapBtn2, CButton)
ON_MESSAGE(WM_KILLFOCUS, OnKillFocus)
ON_MESSAGE(WM_MOUSEMOVE, OnMouseMove)
ON_MESSAGE(WM_CAPTURECHANGED, OnCaptureChanged)
ON_MESSAGE(WM_ERASEBKGND, OnEraseBkgnd)
ON_MESSAGE(WM_LBUTTONDOWN, OnLButtonDown)
ON_MESSAGE(WM_LBUTTONUP, OnLButtonUp)
ON_MESSAGE(WM_RBUTTONDOWN, OnRButtonDown)
ON_MESSAGE(WM_KEYDOWN, OnKeyDown)
ON_MESSAGE(WM_KEYUP, OnKeyUp)
ON_MESSAGE(WM_TIMER, OnTimer)
ON_MESSAGE(WM_CREATE, OnCreate)
END_MESSAGE_MAP()

CBitmapBtn2::~CBitmapBtn2() { m_bHover = FALSE; }

void CBitmapBtn2::PreSubclassWindow() {
  // Making the button owner-drawn routes all painting to DrawItem; the final TRUE asks for a
  // redraw.
  SendMessage(BM_SETSTYLE, (GetStyle() & 0xFFFF) | BS_OWNERDRAW, TRUE);
  CButton::PreSubclassWindow();
  ModifyStyle(WS_TABSTOP, 0);
  // The class style is shared: this changes every button of the process.
  ::SetClassLongPtrW(m_hWnd, GCL_STYLE, static_cast<LONG_PTR>(::GetClassLongPtrW(m_hWnd, GCL_STYLE) & ~CS_PARENTDC));
}

void CBitmapBtn2::SetBitmaps(RECT rect, CBitmap* normal, CBitmap* over, CBitmap* down, CBitmap* disabled) {
  CClientDC dc(this);
  // One rect is cut from each of the four sheets; a sheet without a bitmap leaves that state's
  // picture as it was.
  CropBitmap(&dc, &m_bmpStateNormal, normal, rect);
  CropBitmap(&dc, &m_bmpStateOver, over, rect);
  CropBitmap(&dc, &m_bmpStateDown, down, rect);
  CropBitmap(&dc, &m_bmpStateDisabled, disabled, rect);
  ModifyStyle(WS_BORDER | WS_TABSTOP, 0);
}

void CBitmapBtn2::SetText(const CString& text, int offset) {
  if (text == m_strCaption && offset == m_nTextOffset) return;
  m_strCaption = text;
  m_nTextOffset = offset;
  Invalidate(TRUE);
}

void CBitmapBtn2::SetChecked(BOOL checked) {
  if (checked == m_bChecked) return;
  m_bChecked = checked;
  Invalidate(TRUE);
}

void CBitmapBtn2::CreateToolTip() {
  if (m_ToolTip.m_hWnd) return;
  m_ToolTip.Create(this, 0);
  m_ToolTip.Activate(FALSE);
}

void CBitmapBtn2::SetTooltipText(const CString& text) {
  CreateToolTip();
  // The tool is added once, covering the client area at the time of the first call; later calls
  // only replace its text.
  if (m_ToolTip.GetToolCount() == 0) {
    RECT client;
    GetClientRect(&client);
    m_ToolTip.AddTool(this, text, client, kToolId);
  }
  m_ToolTip.UpdateTipText(text, this, kToolId);
  m_ToolTip.Activate(TRUE);
}

BOOL CBitmapBtn2::PreTranslateMessage(MSG* msg) {
  CreateToolTip();
  // Every message passes through the tooltip first, so that it sees the mouse moves it needs to
  // show and hide itself.
  m_ToolTip.RelayEvent(msg);
  return CButton::PreTranslateMessage(msg);
}

HWND CBitmapBtn2::OwnerOrParent() const {
  HWND owner = ::GetWindow(m_hWnd, GW_OWNER);
  return owner ? owner : ::GetParent(m_hWnd);
}

LRESULT CBitmapBtn2::OnKillFocus(WPARAM, LPARAM) {
  LRESULT result = Default();
  m_bHover = FALSE;
  return result;
}

LRESULT CBitmapBtn2::OnMouseMove(WPARAM flags, LPARAM lparam) {
  Default();
  // A move with the left button held that did not begin in hover is passed to default handling
  // only.
  if ((flags & MK_LBUTTON) && !m_bHover) return 0;
  POINT point{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
  ::ClientToScreen(m_hWnd, &point);
  // When the button does not hold the capture yet, hover starts and the capture keeps move
  // messages arriving after the cursor leaves.
  if (::GetCapture() != m_hWnd && ::GetActiveWindow() && OwnerOrParent()) {
    m_bHover = TRUE;
    ::SetCapture(m_hWnd);
    Invalidate();
  } else {
    HWND under = ::WindowFromPoint(point);
    // While holding the capture, the hover ends once the cursor is over another window. The
    // capture is kept while the left button is down, so the release still reaches the button.
    if (under && under != m_hWnd) {
      if (m_bHover) {
        m_bHover = FALSE;
        Invalidate();
      }
      if (!(flags & MK_LBUTTON)) ::ReleaseCapture();
    }
  }
  ::PostMessageW(::GetParent(m_hWnd), WM_MOUSEMOVE, flags,
                 MAKELPARAM(static_cast<WORD>(point.x), static_cast<WORD>(point.y)));
  return 0;
}

LRESULT CBitmapBtn2::OnCaptureChanged(WPARAM, LPARAM) {
  // Only m_bHover is checked here; the flag itself is cleared by the next move over another window
  // or by losing focus.
  if (m_bHover) ::ReleaseCapture();
  return Default();
}

LRESULT CBitmapBtn2::OnLButtonDown(WPARAM, LPARAM) {
  HWND owner = OwnerOrParent();
  // The owner, or the parent if there is none, gets the focus before default handling, unless it
  // is already the active window.
  if (owner != ::GetActiveWindow()) ::SetFocus(owner);
  return Default();
}

LRESULT CBitmapBtn2::OnLButtonUp(WPARAM, LPARAM) {
  KillTimer(kRepeatTimer);
  return Default();
}

LRESULT CBitmapBtn2::OnRButtonDown(WPARAM, LPARAM) {
  ::SendMessageW(::GetParent(m_hWnd), WM_COMMAND,
                 MAKEWPARAM(static_cast<WORD>(::GetDlgCtrlID(m_hWnd)), kRightPressCode),
                 reinterpret_cast<LPARAM>(m_hWnd));
  return Default();
}

// Keeps a failed creation (-1) and reports 0 for any other result.
LRESULT CBitmapBtn2::OnCreate(WPARAM, LPARAM) { return Default() == -1 ? -1 : 0; }

void CBitmapBtn2::DrawItem(DRAWITEMSTRUCT* item) {
  const bool pressed = item->itemState & ODS_SELECTED;
  const bool disabled = item->itemState & ODS_DISABLED;
  CBitmap* picture = &m_bmpStateNormal;
  COLORREF colour = m_crText;
  // Checked takes precedence over pressed, hover and disabled, and keeps the normal text colour.
  if (m_bChecked) {
    picture = &m_bmpStateDown;
  } else if (pressed) {
    picture = &m_bmpStateDown;
    colour = m_crTextHover;
  } else if (m_bHover) {
    picture = &m_bmpStateOver;
    colour = m_crTextHover;
  } else if (disabled) {
    picture = &m_bmpStateDisabled;
    colour = m_crTextDisabled;
  }
  CDC dc;  // borrows the item's context
  dc.m_hDC = item->hDC;
  dc.SetTextColor(colour);
  RECT client;
  GetClientRect(&client);
  // Without a caption, the picture is copied straight into the item's context and no buffer is
  // needed.
  if (m_strCaption.IsEmpty()) {
    DrawSkinPicture(&dc, picture, client.right, client.bottom);
    return;
  }
  CDC buffer;
  buffer.CreateCompatibleDC(&dc);
  CBitmap canvas;
  canvas.CreateCompatibleBitmap(&dc, client.right, client.bottom);
  HGDIOBJ old = buffer.SelectObject(&canvas);
  DrawSkinPicture(&buffer, picture, client.right, client.bottom);
  RECT textRect = client;
  textRect.left += m_nTextOffset;
  DrawSkinText(&buffer, m_strCaption, textRect, CaptionAlignment(m_nAlign) | kCaptionFormat, dc.GetTextColor(),
               m_nFontHeight, m_nFontWeight, m_strFontFace);
  // Drawing the picture and the text off-screen and copying them in one BitBlt avoids flicker.
  dc.BitBlt(0, 0, client.right, client.bottom, &buffer, 0, 0, SRCCOPY);
  buffer.SelectObject(old);
}
