/*
 * Binds window handles to CWnd objects and routes their messages through WindowProc and the class
 * message maps. CreateEx installs a per-thread CBT hook so that the new window is subclassed to
 * WndProc before its first message; SubclassWindow does the same for an existing window. A
 * mutex-guarded, process-wide map lets the static WndProc find the object for each handle.
 */
#include "window.h"

#include <mutex>
#include <unordered_map>

namespace {
// Windows of this process bound to their objects; reached from any thread.
std::mutex g_mapLock;
// A function-local static, so the map is built on first use whatever the order of static
// initialization.
std::unordered_map<HWND, CWnd*>& HandleMap() {
  static std::unordered_map<HWND, CWnd*> map;
  return map;
}

thread_local CWnd* t_pWndInit = nullptr;
thread_local HHOOK t_hCbtHook = nullptr;

const wchar_t kChildClass[] = L"OrvelFwWnd";

// The framework's plain child-window class, registered once per process.
void RegisterChildClass() {
  // call_once registers the class only once even when first creations race; messages reach objects
  // by subclassing, so DefWindowProcW becomes the object's original procedure.
  static std::once_flag once;
  std::call_once(once, [] {
    WNDCLASSW wc{};
    wc.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = ::DefWindowProcW;
    wc.hInstance = ::GetModuleHandleW(nullptr);
    wc.hCursor = ::LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = kChildClass;
    ::RegisterClassW(&wc);
  });
}
}  // namespace

const AFX_MSGMAP* CWnd::GetThisMessageMap() {
  static const AFX_MSGMAP_ENTRY entries[] = {{0, nullptr}};
  static const AFX_MSGMAP map = {nullptr, entries};
  return &map;
}

const AFX_MSGMAP* CWnd::GetMessageMap() const { return GetThisMessageMap(); }

// DestroyWindow ends in WM_NCDESTROY, and WndProc detaches the object when it handles that
// message; if m_hWnd is still set, the window was not destroyed, and detaching keeps the map from
// naming a freed object. Messages sent from here dispatch as a plain CWnd, because the derived
// parts are already destroyed.
CWnd::~CWnd() {
  if (m_hWnd) ::DestroyWindow(m_hWnd);
  if (m_hWnd) Detach();  // a window of another thread outlives us: forget it
}

CWnd* CWnd::FromHandlePermanent(HWND hwnd) {
  std::lock_guard<std::mutex> lock(g_mapLock);
  auto it = HandleMap().find(hwnd);
  return it == HandleMap().end() ? nullptr : it->second;
}

void CWnd::Attach(HWND hwnd) {
  m_hWnd = hwnd;
  std::lock_guard<std::mutex> lock(g_mapLock);
  HandleMap()[hwnd] = this;
}

void CWnd::Detach() {
  {
    std::lock_guard<std::mutex> lock(g_mapLock);
    HandleMap().erase(m_hWnd);
  }
  m_hWnd = nullptr;
  m_pfnSuper = nullptr;
}

void CWnd::HookWindowCreate(CWnd* wnd) {
  t_pWndInit = wnd;
  if (!t_hCbtHook) t_hCbtHook = ::SetWindowsHookExW(WH_CBT, CbtProc, nullptr, ::GetCurrentThreadId());
}

void CWnd::UnhookWindowCreate() {
  t_pWndInit = nullptr;
  if (t_hCbtHook) {
    ::UnhookWindowsHookEx(t_hCbtHook);
    t_hCbtHook = nullptr;
  }
}

LRESULT CALLBACK CWnd::CbtProc(int code, WPARAM wparam, LPARAM lparam) {
  // HCBT_CREATEWND comes before WM_NCCREATE, so binding here lets the object see every message of
  // the window; clearing t_pWndInit keeps windows created later on, such as children made during
  // WM_CREATE, from being bound to the same object.
  if (code == HCBT_CREATEWND && t_pWndInit) {
    CWnd* wnd = t_pWndInit;
    t_pWndInit = nullptr;
    HWND hwnd = reinterpret_cast<HWND>(wparam);
    wnd->Attach(hwnd);
    wnd->PreSubclassWindow();
    wnd->m_pfnSuper = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CWnd::WndProc)));
  }
  return ::CallNextHookEx(nullptr, code, wparam, lparam);
}

BOOL CWnd::SubclassWindow(HWND hwnd) {
  // Refuses when this object is already bound, when the handle is null, or when another object
  // already owns the window.
  if (m_hWnd || !hwnd || FromHandlePermanent(hwnd)) return FALSE;
  Attach(hwnd);
  PreSubclassWindow();
  m_pfnSuper = reinterpret_cast<WNDPROC>(
      ::SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CWnd::WndProc)));
  return TRUE;
}

BOOL CWnd::Create(LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
  return CreateEx(0, className, windowName, style, rect, parent, id);
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, const RECT& rect,
                    CWnd* parent, UINT id) {
  if (m_hWnd) return FALSE;
  if (!className) {
    RegisterChildClass();
    className = kChildClass;
  }
  HookWindowCreate(this);
  HWND hwnd = ::CreateWindowExW(exStyle, className, windowName, style, rect.left, rect.top,
                                rect.right - rect.left, rect.bottom - rect.top, parent ? parent->m_hWnd : nullptr,
                                reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), ::GetModuleHandleW(nullptr),
                                nullptr);
  UnhookWindowCreate();
  if (!hwnd && m_hWnd) Detach();  // creation failed after the hook bound us
  return hwnd != nullptr;
}

BOOL CWnd::DestroyWindow() { return m_hWnd ? ::DestroyWindow(m_hWnd) : FALSE; }

CString CWnd::GetWindowText() const {
  int length = ::GetWindowTextLengthW(m_hWnd);
  // Adds one character for the terminator; the text is then cut to the count actually copied,
  // which can be smaller if the text changed in between.
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  int got = ::GetWindowTextW(m_hWnd, text.data(), length + 1);
  text.resize(static_cast<size_t>(got > 0 ? got : 0));
  return CString(text);
}

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add) {
  DWORD style = GetStyle();
  DWORD changed = (style & ~remove) | add;
  // Example: a style holding WS_VISIBLE, with WS_VISIBLE both removed and added, is unchanged, so
  // nothing is written and the result is FALSE.
  if (changed == style) return FALSE;
  ::SetWindowLongPtrW(m_hWnd, GWL_STYLE, static_cast<LONG_PTR>(changed));
  return TRUE;
}

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

BOOL CWnd::OnChildNotify(UINT, WPARAM, LPARAM, LRESULT*) { return FALSE; }

BOOL CWnd::OnCommand(WPARAM wparam, LPARAM) { return OnCmdMsg(LOWORD(wparam), HIWORD(wparam)); }

BOOL CWnd::OnCmdMsg(UINT, int) { return FALSE; }

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  if (m_pfnSuper) return ::CallWindowProcW(m_pfnSuper, m_hWnd, message, wparam, lparam);
  return ::DefWindowProcW(m_hWnd, message, wparam, lparam);
}

LRESULT CWnd::Default() { return DefWindowProc(m_current.message, m_current.wparam, m_current.lparam); }

LRESULT CWnd::WindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_COMMAND) {
    if (OnCommand(wparam, lparam)) return 0;
  } else if (message == WM_DRAWITEM && lparam) {
    // Owner-drawn children draw themselves: the item's window names the child.
    const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lparam);
    CWnd* child = FromHandlePermanent(item->hwndItem);
    LRESULT result = TRUE;
    if (child && child != this && child->OnChildNotify(message, wparam, lparam, &result)) return result;
  }
  // Searches the most derived map first, then each base map through base(); the first entry for
  // the message wins, and CWnd's map has no base, which ends the walk.
  for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->base ? map->base() : nullptr) {
    for (const AFX_MSGMAP_ENTRY* entry = map->entries; entry->handler; ++entry) {
      if (entry->message == message) return entry->handler(this, wparam, lparam);
    }
  }
  return DefWindowProc(message, wparam, lparam);
}

LRESULT CWnd::Dispatch(UINT message, WPARAM wparam, LPARAM lparam) {
  // Restoring the saved message keeps Default() in a handler tied to that handler's message after
  // a nested message to the same window has overwritten m_current.
  CurrentMessage saved = m_current;  // handlers may send messages to their own window
  m_current = {message, wparam, lparam};
  LRESULT result = WindowProc(message, wparam, lparam);
  m_current = saved;
  return result;
}

LRESULT CALLBACK CWnd::WndProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  CWnd* wnd = FromHandlePermanent(hwnd);
  if (!wnd) return ::DefWindowProcW(hwnd, message, wparam, lparam);
  LRESULT result = wnd->Dispatch(message, wparam, lparam);
  // WM_NCDESTROY is the last message: the original procedure is put back and the binding removed,
  // so the object may then be deleted.
  if (message == WM_NCDESTROY) {
    ::SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(wnd->m_pfnSuper));
    wnd->Detach();
  }
  return result;
}
