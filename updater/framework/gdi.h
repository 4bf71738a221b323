// The framework's GDI wrappers: objects own their handles and delete them.
#pragma once

#include <windows.h>

#include "wide_string.h"

class CWnd;

class CGdiObject {
 public:
  CGdiObject() = default;
  CGdiObject(const CGdiObject&) = delete;
  CGdiObject& operator=(const CGdiObject&) = delete;
  virtual ~CGdiObject() { DeleteObject(); }

  HGDIOBJ GetSafeHandle() const { return m_hObject; }
  BOOL Attach(HGDIOBJ object);
  HGDIOBJ Detach();
  BOOL DeleteObject();

 protected:
  HGDIOBJ m_hObject = nullptr;
};

class CDC;

class CBitmap : public CGdiObject {
 public:
  operator HBITMAP() const { return static_cast<HBITMAP>(m_hObject); }  // NOLINT
  BOOL CreateCompatibleBitmap(CDC* dc, int width, int height);
  BOOL GetBitmap(BITMAP* info) const;
};

class CFont : public CGdiObject {
 public:
  operator HFONT() const { return static_cast<HFONT>(m_hObject); }  // NOLINT
  BOOL CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic, BYTE underline,
                  BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision, BYTE quality,
                  BYTE pitchAndFamily, LPCWSTR face);
};

// A device context; memory contexts made by CreateCompatibleDC are deleted by the object.
class CDC {
 public:
  CDC() = default;
  CDC(const CDC&) = delete;
  CDC& operator=(const CDC&) = delete;
  virtual ~CDC() { DeleteDC(); }

  HDC m_hDC = nullptr;
  operator HDC() const { return m_hDC; }  // NOLINT

  BOOL CreateCompatibleDC(CDC* dc);
  BOOL DeleteDC();
  // Selects an object; the result is the previous object's handle, to be selected back.
  HGDIOBJ SelectObject(CGdiObject* object) { return ::SelectObject(m_hDC, object->GetSafeHandle()); }
  HGDIOBJ SelectObject(HGDIOBJ object) { return ::SelectObject(m_hDC, object); }
  BOOL BitBlt(int x, int y, int width, int height, CDC* source, int sx, int sy, DWORD rop) {
    return ::BitBlt(m_hDC, x, y, width, height, source ? source->m_hDC : nullptr, sx, sy, rop);
  }
  BOOL StretchBlt(int x, int y, int width, int height, CDC* source, int sx, int sy, int sw, int sh, DWORD rop) {
    return ::StretchBlt(m_hDC, x, y, width, height, source->m_hDC, sx, sy, sw, sh, rop);
  }
  int SetBkMode(int mode) { return ::SetBkMode(m_hDC, mode); }
  COLORREF SetTextColor(COLORREF color) { return ::SetTextColor(m_hDC, color); }
  COLORREF GetTextColor() const { return ::GetTextColor(m_hDC); }
  int DrawText(const CString& text, RECT* rect, UINT format) {
    return ::DrawTextW(m_hDC, text, text.GetLength(), rect, format);
  }
  BOOL DrawIcon(int x, int y, HICON icon) { return ::DrawIcon(m_hDC, x, y, icon); }

 protected:
  bool m_bOwned = false;  // made by CreateCompatibleDC
};

// The paint context of WM_PAINT (BeginPaint/EndPaint).
class CPaintDC : public CDC {
 public:
  explicit CPaintDC(CWnd* wnd);
  ~CPaintDC() override;
  PAINTSTRUCT m_ps{};

 private:
  HWND m_hWnd;
};

// A window's client-area context (GetDC/ReleaseDC).
class CClientDC : public CDC {
 public:
  explicit CClientDC(CWnd* wnd);
  ~CClientDC() override;

 private:
  HWND m_hWnd;
};
