// The framework's window class: a C++ object bound to one window handle, with message-map
// dispatch, default processing through the window's original procedure, subclassing at
// creation time and message pre-translation.
#pragma once

#include <windows.h>

#include "wide_string.h"

class CWnd;

// One message-map entry: a window message and the member handler it goes to.
struct AFX_MSGMAP_ENTRY {
  UINT message;
  LRESULT (*handler)(CWnd* target, WPARAM wparam, LPARAM lparam);
};

// A class's message map; entries end with a null handler, and the base class's map is
// searched after this one.
struct AFX_MSGMAP {
  const AFX_MSGMAP* (*base)();
  const AFX_MSGMAP_ENTRY* entries;
};

namespace afx {
template <class T, LRESULT (T::*Handler)(WPARAM, LPARAM)>
LRESULT Thunk(CWnd* target, WPARAM wparam, LPARAM lparam) {
  return (static_cast<T*>(target)->*Handler)(wparam, lparam);
}
}  // namespace afx

#define DECLARE_MESSAGE_MAP()                  \
 public:                                       \
  static const AFX_MSGMAP* GetThisMessageMap(); \
                                               \
 protected:                                    \
  const AFX_MSGMAP* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                       \
  const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
  const AFX_MSGMAP* theClass::GetThisMessageMap() {                                  \
    using ThisClass = theClass;                                                      \
    using TheBaseClass = baseClass;                                                  \
    static const AFX_MSGMAP_ENTRY entries[] = {
// A handler of the form LRESULT Handler(WPARAM, LPARAM).
#define ON_MESSAGE(message, handler) {message, &afx::Thunk<ThisClass, &ThisClass::handler>},
#define END_MESSAGE_MAP()                                                   \
  { 0, nullptr }                                                            \
  }                                                                         \
  ;                                                                         \
  static const AFX_MSGMAP map = {&TheBaseClass::GetThisMessageMap, entries}; \
  return &map;                                                              \
  }

class CWnd {
 public:
  CWnd() = default;
  CWnd(const CWnd&) = delete;
  CWnd& operator=(const CWnd&) = delete;
  virtual ~CWnd();

  HWND m_hWnd = nullptr;
  HWND GetSafeHwnd() const { return m_hWnd; }

  // The object bound to a window of this process, or null.
  static CWnd* FromHandlePermanent(HWND hwnd);

  // Creates a child window; a null class name means the framework's plain child class.
  BOOL Create(LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id);
  BOOL CreateEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect,
                CWnd* parent, UINT id);
  // Binds this object to an existing window and routes its messages through it.
  BOOL SubclassWindow(HWND hwnd);
  BOOL DestroyWindow();

  // Thin wrappers of the window functions used by the program.
  void SetWindowText(LPCWSTR text) { ::SetWindowTextW(m_hWnd, text); }
  CString GetWindowText() const;
  BOOL PostMessage(UINT message, WPARAM wparam = 0, LPARAM lparam = 0) const {
    return ::PostMessageW(m_hWnd, message, wparam, lparam);
  }
  LRESULT SendMessage(UINT message, WPARAM wparam = 0, LPARAM lparam = 0) const {
    return ::SendMessageW(m_hWnd, message, wparam, lparam);
  }
  void Invalidate(BOOL erase = TRUE) { ::InvalidateRect(m_hWnd, nullptr, erase); }
  void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE) {
    ::MoveWindow(m_hWnd, x, y, width, height, repaint);
  }
  BOOL EnableWindow(BOOL enable = TRUE) { return ::EnableWindow(m_hWnd, enable); }
  BOOL IsIconic() const { return ::IsIconic(m_hWnd); }
  void GetClientRect(RECT* rect) const { ::GetClientRect(m_hWnd, rect); }
  UINT_PTR SetTimer(UINT_PTR id, UINT elapse) { return ::SetTimer(m_hWnd, id, elapse, nullptr); }
  BOOL KillTimer(UINT_PTR id) { return ::KillTimer(m_hWnd, id); }
  DWORD GetStyle() const { return static_cast<DWORD>(::GetWindowLongPtrW(m_hWnd, GWL_STYLE)); }
  BOOL ModifyStyle(DWORD remove, DWORD add);

  // Walked by the modal loop from the message's window up to the dialog; TRUE means
  // the message was handled and is not dispatched.
  virtual BOOL PreTranslateMessage(MSG* msg);

  // Tells a child about a notification its parent received for it (WM_DRAWITEM is
  // reflected this way); TRUE when the child handled it.
  virtual BOOL OnChildNotify(UINT message, WPARAM wparam, LPARAM lparam, LRESULT* result);

 protected:
  static const AFX_MSGMAP* GetThisMessageMap();
  virtual const AFX_MSGMAP* GetMessageMap() const;

  // Every message of the window goes here first.
  virtual LRESULT WindowProc(UINT message, WPARAM wparam, LPARAM lparam);
  // WM_COMMAND: TRUE when handled. The base routes the command to OnCmdMsg.
  virtual BOOL OnCommand(WPARAM wparam, LPARAM lparam);
  // A command by its id and notification code; TRUE when handled.
  virtual BOOL OnCmdMsg(UINT id, int code);
  // Default processing: the window's original procedure.
  virtual LRESULT DefWindowProc(UINT message, WPARAM wparam, LPARAM lparam);
  // Called before the window's messages start to come through this object.
  virtual void PreSubclassWindow() {}
  // Default processing of the message now being handled.
  LRESULT Default();

  // Makes the next window created on this thread belong to wnd (until Unhook).
  static void HookWindowCreate(CWnd* wnd);
  static void UnhookWindowCreate();

 private:
  static LRESULT CALLBACK WndProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam);
  static LRESULT CALLBACK CbtProc(int code, WPARAM wparam, LPARAM lparam);
  LRESULT Dispatch(UINT message, WPARAM wparam, LPARAM lparam);
  void Attach(HWND hwnd);
  void Detach();

  WNDPROC m_pfnSuper = nullptr;
  struct CurrentMessage {
    UINT message;
    WPARAM wparam;
    LPARAM lparam;
  } m_current{};
};
