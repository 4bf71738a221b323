#include "skin/label_text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "skin/label.h"

namespace {

void Pump() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
}

class LabelText : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(parent.CreateEx(0, nullptr, L"", WS_POPUP, RECT{0, 0, 100, 40}, nullptr, 0));
    ASSERT_TRUE(label.Create(RECT{0, 0, 80, 20}, L"", &parent, 0));
  }
  std::wstring WindowText() const {
    wchar_t text[64] = {};
    ::GetWindowTextW(label.m_hWnd, text, 64);
    return text;
  }
  CWnd parent;
  XLabel label;
};

TEST_F(LabelText, PostedTextReachesTheLabel) {
  PostLabelText(label.m_hWnd, L"1023");
  EXPECT_EQ(label.m_strText, L"");  // nothing happens until the UI thread handles the message
  Pump();
  EXPECT_EQ(label.m_strText, L"1023");
  EXPECT_EQ(WindowText(), L"1023");  // other programs read it as the window text
  label.PostMessage(WM_LABEL_TEXT, 0, 0);  // null empties the label
  Pump();
  EXPECT_EQ(label.m_strText, L"");
  EXPECT_EQ(WindowText(), L"");
}

TEST_F(LabelText, BlockNotHandedOutIsNeitherReadNorFreed) {
  PostLabelText(label.m_hWnd, L"kept");
  Pump();
  auto* foreign = static_cast<wchar_t*>(std::malloc(16));
  std::memcpy(foreign, L"evil", 10);
  label.PostMessage(WM_LABEL_TEXT, 0, reinterpret_cast<LPARAM>(foreign));
  label.PostMessage(WM_LABEL_TEXT, 0, 0x12345678);  // an address another process made up
  Pump();
  EXPECT_EQ(label.m_strText, L"kept");
  EXPECT_EQ(std::wcscmp(foreign, L"evil"), 0);  // still ours, still intact
  std::free(foreign);
}

TEST_F(LabelText, ABlockIsTakenOnlyOnce) {
  PostLabelText(label.m_hWnd, L"once");
  MSG msg;
  ASSERT_TRUE(PeekMessageW(&msg, label.m_hWnd, WM_LABEL_TEXT, WM_LABEL_TEXT, PM_REMOVE));
  wchar_t* text = TakeLabelText(msg.lParam);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(std::wcscmp(text, L"once"), 0);
  EXPECT_EQ(TakeLabelText(msg.lParam), nullptr);  // a replayed message finds nothing
  std::free(text);
}

TEST_F(LabelText, AlignmentAndLabelWithoutWindow) {
  label.PostMessage(WM_LABEL_ALIGN, 2);
  Pump();
  EXPECT_EQ(label.m_nAlign, 2);
  PostLabelText(nullptr, L"dropped");  // freed by the sender, nothing to see
  Pump();
  EXPECT_EQ(label.m_strText, L"");
}

}  // namespace
