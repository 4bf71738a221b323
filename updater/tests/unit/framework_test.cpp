/*
 * Tests the window framework on real Win32 windows. Covered are message maps searched from the
 * derived class to its bases with default processing for the rest, subclassing of an existing
 * window, and reflection of WM_DRAWITEM to owner-drawn children. It also checks the modal dialog
 * loop and its pre-translation order, plus the tooltip, worker-thread and string helpers. Each
 * dialog plan queues the messages that decide how DoModal ends.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "framework/button.h"
#include "framework/dialog.h"
#include "framework/tooltip.h"
#include "framework/wide_string.h"
#include "framework/worker_thread.h"

namespace {

// One message is mapped in TestWnd, one only in BaseWnd, and one in no map, so it must reach
// default processing.
constexpr UINT WM_ASK = WM_APP + 1;
constexpr UINT WM_BASE_ONLY = WM_APP + 2;
constexpr UINT WM_NOT_MAPPED = WM_APP + 3;

class BaseWnd : public CWnd {
 public:
  std::vector<UINT> defaults;  // messages that reached default processing

 protected:
  LRESULT OnBaseOnly(WPARAM, LPARAM) { return 7; }
  LRESULT DefWindowProc(UINT message, WPARAM wparam, LPARAM lparam) override {
    // Logging only application messages keeps the system messages sent during creation out of the
    // exact list the test expects.
    if (message >= WM_APP) defaults.push_back(message);
    return CWnd::DefWindowProc(message, wparam, lparam);
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(BaseWnd, CWnd)
ON_MESSAGE(WM_BASE_ONLY, OnBaseOnly)
END_MESSAGE_MAP()

class TestWnd : public BaseWnd {
 public:
  CString lastSetText;
  bool preSubclassed = false;

 protected:
  // Records whether the handle is already set when the hook runs, after CreateEx and after
  // SubclassWindow alike.
  void PreSubclassWindow() override { preSubclassed = m_hWnd != nullptr; }
  // Doubles wparam, so sending 21 gives 42.
  LRESULT OnAsk(WPARAM wparam, LPARAM) { return static_cast<LRESULT>(wparam) * 2; }
  LRESULT OnSetText(WPARAM, LPARAM lparam) {
    lastSetText = reinterpret_cast<LPCWSTR>(lparam);
    return Default();  // the window's own procedure stores the text
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(TestWnd, BaseWnd)
ON_MESSAGE(WM_ASK, OnAsk)
ON_MESSAGE(WM_SETTEXT, OnSetText)
END_MESSAGE_MAP()

RECT Rect(int w, int h) { return RECT{0, 0, w, h}; }

TEST(Window, DispatchesByMessageMapsAndDefaultsTheRest) {
  TestWnd wnd;
  ASSERT_TRUE(wnd.CreateEx(0, nullptr, L"", WS_POPUP, Rect(50, 50), nullptr, 0));
  EXPECT_TRUE(wnd.preSubclassed);
  // The object stays registered under its handle while the window lives. DestroyWindow clears both
  // m_hWnd and that registration.
  EXPECT_EQ(CWnd::FromHandlePermanent(wnd.m_hWnd), &wnd);
  EXPECT_EQ(wnd.SendMessage(WM_ASK, 21), 42);
  EXPECT_EQ(wnd.SendMessage(WM_BASE_ONLY), 7);  // found in the base class's map
  wnd.SendMessage(WM_NOT_MAPPED);
  EXPECT_EQ(wnd.defaults, std::vector<UINT>{WM_NOT_MAPPED});
  wnd.SetWindowText(L"stored");
  EXPECT_EQ(wnd.lastSetText, L"stored");
  EXPECT_EQ(wnd.GetWindowText(), L"stored");
  HWND hwnd = wnd.m_hWnd;
  wnd.DestroyWindow();
  EXPECT_EQ(wnd.m_hWnd, nullptr);
  EXPECT_EQ(CWnd::FromHandlePermanent(hwnd), nullptr);
}

// Mapped messages reach TestWnd first, while everything else still reaches the edit control's own
// procedure.
TEST(Window, SubclassesAnExistingWindowKeepingItsProcedure) {
  HWND edit = CreateWindowExW(0, L"EDIT", L"", WS_POPUP, 0, 0, 50, 20, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(edit, nullptr);
  TestWnd wnd;
  ASSERT_TRUE(wnd.SubclassWindow(edit));
  EXPECT_TRUE(wnd.preSubclassed);
  EXPECT_FALSE(TestWnd().SubclassWindow(edit));  // one object per window
  SetWindowTextW(edit, L"typed");
  EXPECT_EQ(wnd.lastSetText, L"typed");
  EXPECT_EQ(SendMessageW(edit, WM_GETTEXTLENGTH, 0, 0), 5);  // the edit control still does its work
  EXPECT_EQ(wnd.SendMessage(WM_ASK, 2), 4);
}

class OwnerDrawnButton : public CButton {
 public:
  int drawn = 0;
  bool created = false;

 protected:
  // True only when the button already has BS_OWNERDRAW as the hook runs.
  void PreSubclassWindow() override { created = GetStyle() & BS_OWNERDRAW; }
  void DrawItem(DRAWITEMSTRUCT* item) override { drawn += item->hwndItem == m_hWnd; }
};

class Parent : public CWnd {
 public:
  int drawItems = 0;

 protected:
  // Counts WM_DRAWITEM messages that no child took. A count of 0 shows the reflected one never got
  // here.
  LRESULT OnDrawItem(WPARAM, LPARAM) {
    ++drawItems;
    return TRUE;
  }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(Parent, CWnd)
ON_MESSAGE(WM_DRAWITEM, OnDrawItem)
END_MESSAGE_MAP()

TEST(Window, ReflectsDrawItemToTheChildByItsHandle) {
  Parent parent;
  ASSERT_TRUE(parent.CreateEx(0, nullptr, L"", WS_POPUP, Rect(100, 100), nullptr, 0));
  OwnerDrawnButton button;
  ASSERT_TRUE(button.Create(L"", WS_CHILD | BS_OWNERDRAW, Rect(40, 20), &parent, 0));
  EXPECT_TRUE(button.created);
  DRAWITEMSTRUCT item{};
  item.CtlType = ODT_BUTTON;
  item.hwndItem = button.m_hWnd;
  // The parent hands the message to the child whose handle matches hwndItem instead of running its
  // own handler.
  parent.SendMessage(WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&item));
  EXPECT_EQ(button.drawn, 1);
  EXPECT_EQ(parent.drawItems, 0);
  item.hwndItem = nullptr;  // no child of ours: the parent's own handler
  parent.SendMessage(WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&item));
  EXPECT_EQ(parent.drawItems, 1);
}

// A child that swallows the keys the modal loop gives it before the dialog manager sees them.
class KeyChild : public CWnd {
 public:
  int swallowed = 0;
  // Consuming WM_KEYDOWN here keeps it from the dialog manager, which would otherwise turn Esc
  // into IDCANCEL.
  BOOL PreTranslateMessage(MSG* msg) override {
    if (msg->message != WM_KEYDOWN) return FALSE;
    ++swallowed;
    return TRUE;
  }
};

class TestDialog : public CDialog {
 public:
  enum class Plan { end_with_7, quit, escape_to_child, escape_to_dialog, close, enter };
  explicit TestDialog(Plan plan) : CDialog(200), m_plan(plan) {}
  bool okCalled = false;
  KeyChild child;

 protected:
  BOOL OnInitDialog() override {
    switch (m_plan) {
      case Plan::end_with_7:
        EndDialog(7);
        break;
      case Plan::quit:
        PostQuitMessage(3);
        break;
      case Plan::escape_to_child:
      case Plan::escape_to_dialog:
        child.Create(nullptr, L"", WS_CHILD | WS_VISIBLE, RECT{0, 0, 10, 10}, this, 100);
        ::PostMessageW(m_plan == Plan::escape_to_child ? child.m_hWnd : m_hWnd, WM_KEYDOWN, VK_ESCAPE, 0);
        // Queued behind the key, it ends the dialog with 5 only if the key did not end it first,
        // as when the child swallows Esc.
        PostMessage(WM_ASK);
        break;
      case Plan::close:
        PostMessage(WM_CLOSE);
        break;
      case Plan::enter:
        // The posted IDOK click goes to OnOK, which here does not end the dialog, so the WM_ASK
        // behind it ends it with 5.
        PostMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        PostMessage(WM_ASK);
        break;
    }
    return TRUE;
  }
  void OnOK() override { okCalled = true; }
  LRESULT OnAsk(WPARAM, LPARAM) {
    EndDialog(5);
    return 0;
  }
  DECLARE_MESSAGE_MAP()

 private:
  Plan m_plan;
};
BEGIN_MESSAGE_MAP(TestDialog, CDialog)
ON_MESSAGE(WM_ASK, OnAsk)
END_MESSAGE_MAP()

TEST(Dialog, RunsModallyUntilEndDialog) {
  TestDialog dialog(TestDialog::Plan::end_with_7);
  EXPECT_EQ(dialog.DoModal(), 7);
  EXPECT_EQ(dialog.m_hWnd, nullptr);  // the window is gone afterwards
}

TEST(Dialog, AQuitMessageEndsTheLoopAndStaysQueued) {
  TestDialog dialog(TestDialog::Plan::quit);
  // A WM_QUIT seen by the modal loop ends it with -1 and is queued again with its code, 3.
  EXPECT_EQ(dialog.DoModal(), -1);
  MSG msg;
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 3u);
}

TEST(Dialog, PreTranslatesFromTheTargetUpBeforeTheDialogManager) {
  TestDialog toChild(TestDialog::Plan::escape_to_child);
  EXPECT_EQ(toChild.DoModal(), 5);  // Esc was swallowed by the child
  EXPECT_EQ(toChild.child.swallowed, 1);
  TestDialog toDialog(TestDialog::Plan::escape_to_dialog);
  EXPECT_EQ(toDialog.DoModal(), IDCANCEL);  // the dialog manager turned Esc into IDCANCEL
  EXPECT_EQ(toDialog.child.swallowed, 0);
}

TEST(Dialog, CloseBecomesCancelAndOkGoesToOnOK) {
  TestDialog closing(TestDialog::Plan::close);
  EXPECT_EQ(closing.DoModal(), IDCANCEL);
  TestDialog entering(TestDialog::Plan::enter);
  EXPECT_EQ(entering.DoModal(), 5);
  EXPECT_TRUE(entering.okCalled);
}

TEST(Tooltip, KeepsOneToolPerId) {
  TestWnd owner;
  ASSERT_TRUE(owner.CreateEx(0, nullptr, L"", WS_POPUP, Rect(50, 50), nullptr, 0));
  CToolTipCtrl tip;
  ASSERT_TRUE(tip.Create(&owner));
  EXPECT_EQ(tip.GetToolCount(), 0);
  EXPECT_TRUE(tip.AddTool(&owner, L"first", Rect(50, 50), 1));
  // Updating the text of id 1 changes the existing tool instead of adding a second one.
  tip.UpdateTipText(L"second", &owner, 1);
  EXPECT_EQ(tip.GetToolCount(), 1);
}

// Sleeps so the thread is still running when the worker leaves scope, then writes the caller's
// counter.
DWORD WINAPI SlowWork(void* param) {
  Sleep(200);
  static_cast<std::atomic<int>*>(param)->store(1);
  return 0;
}

TEST(WorkerThread, OwnerWaitsForARunningThread) {
  std::atomic<int> done{0};
  {
    CWorkerThread worker;
    ASSERT_TRUE(worker.Start(SlowWork, &done, 4096));
    EXPECT_FALSE(worker.Start(SlowWork, &done, 4096));  // one at a time
    EXPECT_TRUE(worker.IsRunning());
  }  // the destructor waits: the state the thread uses is still alive when it writes it
  EXPECT_EQ(done.load(), 1);
}

TEST(WideString, FormatsAndSlices) {
  CString text;
  // %04X pads to four upper-case hex digits, so 0x000a prints as 000A.
  text.Format(L"%ls-%04X", L"id", 0x000a);
  EXPECT_EQ(text, L"id-000A");
  std::wstring longText(5000, L'x');
  text.Format(L"%ls!", longText.c_str());
  EXPECT_EQ(text.GetLength(), 5001);
  // In this path the first # is at 7, PID starts at 17, its digits 000A fill 21 to 24 and the last
  // # is at 25. Slicing past the end gives an empty string, and a character that is absent gives
  // -1.
  CString path = L"\\\\?\\USB#VID_1209&PID_000A#x";
  EXPECT_EQ(path.Mid(21, 4), L"000A");
  EXPECT_EQ(path.Mid(100), L"");
  EXPECT_EQ(path.Left(4), L"\\\\?\\");
  EXPECT_EQ(path.Find(L'#'), 7);
  EXPECT_EQ(path.Find(L"PID"), 17);
  EXPECT_EQ(path.ReverseFind(L'#'), 25);
  EXPECT_EQ(path.Find(L'%'), -1);
}

}  // namespace
