// The skinned owner-drawn push button of the Close and Update commands: one of four
// pictures cut from the skin (normal, hover, pressed, disabled), an optional caption in the
// skin font and a tooltip. It tracks the mouse itself for its hover picture, swallows
// keyboard input and lets a right press act like a click.
#pragma once

#include "../framework/button.h"
#include "../framework/gdi.h"
#include "../framework/tooltip.h"
#include "skin_bitmap.h"

// Notification code of the command a right press sends to the parent.
constexpr WORD kRightPressCode = 0xFF;

class CBitmapBtn2 : public CButton {
 public:
  ~CBitmapBtn2() override;

  // Cuts the four state pictures at rect out of the four skin sheets.
  void SetBitmaps(RECT rect, CBitmap* normal, CBitmap* over, CBitmap* down, CBitmap* disabled);
  // Sets the caption and its left offset; repaints only on a change.
  void SetText(const CString& text, int offset);
  // Sets the checked state (drawn with the pressed picture); repaints only on a change.
  void SetChecked(BOOL checked);
  // Creates the tooltip on first use, sets its one tool's text and activates it.
  void SetTooltipText(const CString& text);

  BOOL PreTranslateMessage(MSG* msg) override;

  CToolTipCtrl m_ToolTip;
  BOOL m_bChecked = FALSE;
  // Toggle and auto-repeat modes; this program never switches them on.
  BOOL m_bToggle = FALSE;
  bool m_bAutoRepeat = false;
  int m_nRepeatDelay = 100;
  BOOL m_bHover = FALSE;  // the cursor is over the button, which holds the mouse capture
  CBitmap m_bmpStateNormal;
  CBitmap m_bmpStateOver;
  CBitmap m_bmpStateDown;
  CBitmap m_bmpStateDisabled;
  int m_nAlign = 1;  // 0 left, 1 centre, any other value right
  CString m_strCaption;
  int m_nFontHeight = 20;
  int m_nFontWeight = 500;
  CString m_strFontFace = kSkinFontFace;
  int m_nTextOffset = 0;
  COLORREF m_crText = RGB(0xFF, 0xFF, 0xFF);
  COLORREF m_crTextHover = RGB(0xFF, 0xFF, 0xFF);
  COLORREF m_crTextDisabled = RGB(0xC0, 0xC0, 0xC0);

 protected:
  void PreSubclassWindow() override;
  void DrawItem(DRAWITEMSTRUCT* item) override;

  LRESULT OnKillFocus(WPARAM, LPARAM);
  LRESULT OnMouseMove(WPARAM flags, LPARAM point);
  LRESULT OnCaptureChanged(WPARAM, LPARAM);
  LRESULT OnEraseBkgnd(WPARAM, LPARAM) { return FALSE; }
  LRESULT OnLButtonDown(WPARAM, LPARAM);
  LRESULT OnLButtonUp(WPARAM, LPARAM);
  LRESULT OnRButtonDown(WPARAM, LPARAM);
  LRESULT OnKeyDown(WPARAM, LPARAM) { return 0; }  // keys are swallowed
  LRESULT OnKeyUp(WPARAM, LPARAM) { return 0; }
  LRESULT OnTimer(WPARAM, LPARAM) { return Default(); }
  LRESULT OnCreate(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()

 private:
  void CreateToolTip();
  HWND OwnerOrParent() const;
};
