/*
 * Thin wrappers that own GDI handles. Attach and Detach move a handle in and out of an object, and
 * the device-context classes pair each acquisition with its matching release.
 */
#include "gdi.h"

#include "window.h"

BOOL CGdiObject::Attach(HGDIOBJ object) {
  // An object holds at most one handle, and a null handle is refused.
  if (m_hObject || !object) return FALSE;
  m_hObject = object;
  return TRUE;
}

HGDIOBJ CGdiObject::Detach() {
  HGDIOBJ object = m_hObject;
  m_hObject = nullptr;
  return object;
}

BOOL CGdiObject::DeleteObject() {
  if (!m_hObject) return FALSE;
  // Detach runs first, so the object forgets the handle even when ::DeleteObject fails.
  BOOL deleted = ::DeleteObject(Detach());
  return deleted;
}

BOOL CBitmap::CreateCompatibleBitmap(CDC* dc, int width, int height) {
  return Attach(::CreateCompatibleBitmap(dc->m_hDC, width, height));
}

BOOL CBitmap::GetBitmap(BITMAP* info) const {
  // GetObjectW returns 0 on failure, so the result is FALSE then.
  return m_hObject && ::GetObjectW(m_hObject, sizeof(BITMAP), info) != 0;
}

BOOL CFont::CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                       BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision,
                       BYTE quality, BYTE pitchAndFamily, LPCWSTR face) {
  return Attach(::CreateFontW(height, width, escapement, orientation, weight, italic, underline, strikeOut, charSet,
                              outPrecision, clipPrecision, quality, pitchAndFamily, face));
}

BOOL CDC::CreateCompatibleDC(CDC* dc) {
  // Refused while this object already holds a device context.
  if (m_hDC) return FALSE;
  m_hDC = ::CreateCompatibleDC(dc ? dc->m_hDC : nullptr);
  // Only a context created here is owned, and only an owned one is deleted by DeleteDC.
  m_bOwned = m_hDC != nullptr;
  return m_bOwned;
}

BOOL CDC::DeleteDC() {
  if (!m_hDC || !m_bOwned) return FALSE;
  BOOL deleted = ::DeleteDC(m_hDC);
  m_hDC = nullptr;
  m_bOwned = false;
  return deleted;
}

// BeginPaint in the constructor and EndPaint in the destructor tie one paint cycle to this
// object's scope.
CPaintDC::CPaintDC(CWnd* wnd) : m_hWnd(wnd->m_hWnd) { m_hDC = ::BeginPaint(m_hWnd, &m_ps); }

CPaintDC::~CPaintDC() {
  ::EndPaint(m_hWnd, &m_ps);
  // m_hDC is cleared so the ended paint context is not used afterwards.
  m_hDC = nullptr;
}

CClientDC::CClientDC(CWnd* wnd) : m_hWnd(wnd->m_hWnd) { m_hDC = ::GetDC(m_hWnd); }

CClientDC::~CClientDC() {
  // Released only when GetDC returned a context.
  if (m_hDC) ::ReleaseDC(m_hWnd, m_hDC);
  m_hDC = nullptr;
}
