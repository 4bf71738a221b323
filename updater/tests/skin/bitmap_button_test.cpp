/*
 * Tests the skinned owner-drawn button in a real window. It checks which cropped picture and
 * caption colour each state draws, where the caption sits, and how empty pictures draw. It also
 * checks the window styles, when the button asks to repaint, what it sends for a right press, keys
 * and mouse moves, and its tooltip. The fixture crops four sheets at the button's place through
 * SetBitmaps and fixes three caption colours, and Draw renders one WM_DRAWITEM into a memory
 * context so pixels can be counted.
 */
#include "skin/bitmap_button.h"

#include <gtest/gtest.h>

#include "skin_test_util.h"

namespace {

constexpr int kWidth = 96;
constexpr int kHeight = 32;
// The button's rectangle in the parent, and also where SetBitmaps crops each sheet.
constexpr RECT kPlace{40, 30, 40 + kWidth, 30 + kHeight};
constexpr COLORREF kNormal = RGB(0x20, 0x40, 0x90);
constexpr COLORREF kOver = RGB(0x30, 0x60, 0xC0);
constexpr COLORREF kDown = RGB(0x10, 0x28, 0x60);
constexpr COLORREF kDisabled = RGB(0x48, 0x4C, 0x54);
// Caption colours the program never changes, made distinct here to see which is chosen.
constexpr COLORREF kText = RGB(0xFF, 0x00, 0x00);
constexpr COLORREF kTextHover = RGB(0x00, 0xFF, 0x00);
constexpr COLORREF kTextDisabled = RGB(0xFF, 0xFF, 0x00);

class SkinButton : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(parent.m_hWnd, nullptr);
    // Created with id 0, which the right-press test expects as the command's low word.
    ASSERT_TRUE(button.Create(L"", WS_CHILD | WS_VISIBLE | BS_MULTILINE | BS_OWNERDRAW, kPlace, &parent, 0));
    CClientDC dc(&parent);
    // Each sheet is flat except at the button's place, so a crop at the wrong place shows.
    auto sheet = [&](CBitmap* bitmap, COLORREF colour) {
      MakeSheet(&dc, bitmap, 200, 100, [&](int x, int y) {
        bool inside = x >= kPlace.left && x < kPlace.right && y >= kPlace.top && y < kPlace.bottom;
        return inside ? colour : RGB(0xEE, 0x11, 0xEE);
      });
    };
    sheet(&normal, kNormal);
    sheet(&over, kOver);
    sheet(&down, kDown);
    sheet(&disabled, kDisabled);
    button.SetBitmaps(kPlace, &normal, &over, &down, &disabled);
    button.m_crText = kText;
    button.m_crTextHover = kTextHover;
    button.m_crTextDisabled = kTextDisabled;
  }

  // Has the parent draw the button into a memory context, as WM_PAINT would have it drawn.
  Pixels Draw(UINT itemState) {
    CClientDC screen(&parent);
    CDC memory;
    memory.CreateCompatibleDC(&screen);
    CBitmap canvas;
    canvas.CreateCompatibleBitmap(&screen, kWidth, kHeight);
    HGDIOBJ old = memory.SelectObject(&canvas);
    // The canvas is the button's size and the flags come from the test, so the picture depends
    // only on itemState and the button's own flags.
    DRAWITEMSTRUCT item{};
    item.CtlType = ODT_BUTTON;
    item.itemAction = ODA_DRAWENTIRE;
    item.itemState = itemState;
    item.hwndItem = button.m_hWnd;
    item.hDC = memory;
    item.rcItem = RECT{0, 0, kWidth, kHeight};
    parent.SendMessage(WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(&item));
    Pixels pixels(memory, kWidth, kHeight);
    // The canvas is unselected only after its pixels have been read.
    memory.SelectObject(old);
    return pixels;
  }

  // One parent shared by every test. The tests read the commands it has received from
  // parent.commands.
  ParentWnd& parent = ParentWnd::Shared();
  CBitmapBtn2 button;
  CBitmap normal, over, down, disabled;
};

struct StateCase {
  const char* name;
  BOOL checked;
  BOOL hover;
  UINT itemState;
  COLORREF picture;
  COLORREF caption;
};

// Each StateCase sets the checked and hover flags and the drawing state, and names the picture and
// caption colour that must appear.
class DrawItemPriority : public SkinButton, public ::testing::WithParamInterface<StateCase> {};

TEST_P(DrawItemPriority, PictureAndCaptionColour) {
  const StateCase& c = GetParam();
  button.m_bChecked = c.checked;
  button.m_bHover = c.hover;
  Pixels plain = Draw(c.itemState);
  // Without a caption every pixel is the picture colour, so exactly one state's crop fills the
  // button.
  EXPECT_EQ(plain.Count(c.picture), kWidth * kHeight);  // no caption: one copy of the picture

  button.SetText(L"MWMW", 0);
  Pixels captioned = Draw(c.itemState);
  EXPECT_EQ(captioned.At(0, 0), c.picture);
  EXPECT_EQ(captioned.At(kWidth - 1, kHeight - 1), c.picture);
  // Exactly one of the three caption colours may appear, and the others must be absent.
  EXPECT_GT(captioned.Count(c.caption), 0);
  for (COLORREF other : {kText, kTextHover, kTextDisabled}) {
    if (other != c.caption) {
      EXPECT_EQ(captioned.Count(other), 0);
    }
  }
}

// The cases fix the priority. Checked beats everything and keeps the plain caption colour. Pressed
// beats hover and disabled and uses the hover caption colour. Hover beats disabled, and disabled
// shows only when nothing else holds.
INSTANTIATE_TEST_SUITE_P(
    States, DrawItemPriority,
    ::testing::Values(StateCase{"Normal", FALSE, FALSE, 0, kNormal, kText},
                      StateCase{"Disabled", FALSE, FALSE, ODS_DISABLED, kDisabled, kTextDisabled},
                      StateCase{"Hover", FALSE, TRUE, 0, kOver, kTextHover},
                      StateCase{"HoverBeatsDisabled", FALSE, TRUE, ODS_DISABLED, kOver, kTextHover},
                      StateCase{"Pressed", FALSE, FALSE, ODS_SELECTED, kDown, kTextHover},
                      StateCase{"PressedWhileHovering", FALSE, TRUE, ODS_SELECTED, kDown, kTextHover},
                      StateCase{"PressedBeatsDisabled", FALSE, FALSE, ODS_SELECTED | ODS_DISABLED, kDown, kTextHover},
                      StateCase{"Checked", TRUE, FALSE, 0, kDown, kText},
                      StateCase{"CheckedBeatsAll", TRUE, TRUE, ODS_SELECTED | ODS_DISABLED, kDown, kText}),
    [](const ::testing::TestParamInfo<StateCase>& info) { return std::string(info.param.name); });

// m_nAlign 0 puts the caption at the left and 2 at the right. SetText's second argument moves it
// right by that many pixels, so an offset of 30 starts the ink between columns 30 and 33.
TEST_F(SkinButton, CaptionAlignmentAndOffset) {
  int first = 0, last = 0;
  button.m_nAlign = 0;
  button.SetText(L"Go", 0);
  Draw(0).InkColumns(kNormal, &first, &last);
  EXPECT_LT(first, 4);
  button.SetText(L"Go", 30);
  Draw(0).InkColumns(kNormal, &first, &last);
  EXPECT_GE(first, 30);
  EXPECT_LT(first, 34);
  button.m_nAlign = 2;
  Draw(0).InkColumns(kNormal, &first, &last);
  EXPECT_GT(last, kWidth - 5);
  button.m_nAlign = 1;
  // A caption wider than the button is cut at its edge rather than wrapped, even though the button
  // has BS_MULTILINE.
  button.SetText(L"A caption far too long for the button", 0);
  Pixels pixels = Draw(0);
  pixels.InkColumns(kNormal, &first, &last);
  EXPECT_LT(last, kWidth);
  for (int x = 0; x < kWidth; ++x) EXPECT_EQ(pixels.At(x, 0), kNormal);  // one line, vertically centred
}

TEST_F(SkinButton, EmptyPicturesStillDraw) {
  CBitmapBtn2 bare;
  // A separate button of 20 by 10 with no caption.
  ASSERT_TRUE(bare.Create(L"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, RECT{0, 0, 20, 10}, &parent, 0));
  CBitmap none;
  bare.SetBitmaps(RECT{0, 0, 20, 10}, &none, &none, &none, &none);
  // Empty sheets leave the crops empty as well.
  EXPECT_EQ(bare.m_bmpStateNormal.GetSafeHandle(), nullptr);
  Pixels pixels = Pixels::OfWindow(bare);
  // With no pictures, every one of the 200 pixels shows kMissingPictureColour.
  EXPECT_EQ(pixels.Count(kMissingPictureColour), 20 * 10);
}

TEST_F(SkinButton, CreatedOwnerDrawnWithoutTabStop) {
  LONG_PTR style = GetWindowLongPtrW(button.m_hWnd, GWL_STYLE);
  EXPECT_EQ(style & BS_TYPEMASK, BS_OWNERDRAW);
  EXPECT_EQ(style & WS_TABSTOP, 0);
  EXPECT_EQ(style & WS_BORDER, 0);
  // The button's window class must not carry CS_PARENTDC.
  EXPECT_EQ(GetClassLongPtrW(button.m_hWnd, GCL_STYLE) & CS_PARENTDC, 0);
}

TEST_F(SkinButton, RepaintsOnlyOnAChange) {
  // Lets the button paint, then reports whether an update region remains.
  auto invalidated = [&] {
    UpdateWindow(button.m_hWnd);
    return GetUpdateRect(button.m_hWnd, nullptr, FALSE);
  };
  // Paints the parent, then validates the button, so each check starts with no pending update.
  auto settle = [&] {
    UpdateWindow(parent.m_hWnd);
    ValidateRect(button.m_hWnd, nullptr);
  };
  settle();
  // Setting the empty text the button already has marks nothing for repainting.
  button.SetText(L"", 0);
  EXPECT_FALSE(GetUpdateRect(button.m_hWnd, nullptr, FALSE));
  button.SetText(L"Update", 0);
  EXPECT_TRUE(GetUpdateRect(button.m_hWnd, nullptr, FALSE));
  settle();
  button.SetText(L"Update", 0);
  EXPECT_FALSE(GetUpdateRect(button.m_hWnd, nullptr, FALSE));
  // The same text with a new offset counts as a change.
  button.SetText(L"Update", 4);
  EXPECT_TRUE(GetUpdateRect(button.m_hWnd, nullptr, FALSE));
  settle();
  // SetChecked with the value the button already has repaints nothing.
  button.SetChecked(FALSE);
  EXPECT_FALSE(GetUpdateRect(button.m_hWnd, nullptr, FALSE));
  button.SetChecked(TRUE);
  EXPECT_TRUE(GetUpdateRect(button.m_hWnd, nullptr, FALSE));
  EXPECT_FALSE(invalidated());  // painting takes the update away again
}

TEST_F(SkinButton, RightPressCommandsTheParentLikeAClick) {
  // A right press reaches the parent as a command whose notification code is kRightPressCode.
  button.SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(5, 5));
  ASSERT_EQ(parent.commands.size(), 1u);
  EXPECT_EQ(HIWORD(parent.commands[0].wparam), kRightPressCode);
  // The id is 0, the one the button was created with, and lparam carries the button's window.
  EXPECT_EQ(LOWORD(parent.commands[0].wparam), 0);
  EXPECT_EQ(parent.commands[0].lparam, reinterpret_cast<LPARAM>(button.m_hWnd));
}

TEST_F(SkinButton, KeysAreSwallowed) {
  CButton plain;  // the system's button clicks on space, which shows the test can see a click
  ASSERT_TRUE(plain.Create(L"plain", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, RECT{0, 0, 30, 20}, &parent, 7));
  for (CWnd* target : {static_cast<CWnd*>(&plain), static_cast<CWnd*>(&button)}) {
    for (WPARAM key : {WPARAM{VK_SPACE}, WPARAM{VK_RETURN}, WPARAM{'A'}}) {
      target->SendMessage(WM_KEYDOWN, key, 0);
      // The key-up lParam sets the previous-state and transition bits with a repeat count of 1.
      target->SendMessage(WM_KEYUP, key, 0xC0000001);
    }
  }
  // Pump delivers anything posted before the commands are checked.
  Pump();
  ASSERT_FALSE(parent.commands.empty());
  // Every command came from the plain button, so the skinned button turned no key into a click.
  for (const auto& command : parent.commands) EXPECT_EQ(command.lparam, reinterpret_cast<LPARAM>(plain.m_hWnd));
}

TEST_F(SkinButton, HoverFollowsTheMouse) {
  // The test needs an active window, and the assertion stops it where none can be had.
  SetForegroundWindow(parent.m_hWnd);
  SetActiveWindow(parent.m_hWnd);
  ASSERT_NE(GetActiveWindow(), nullptr);
  button.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(5, 5));  // a drag coming in is not tracked
  EXPECT_FALSE(button.m_bHover);
  Pump();
  MSG msg;
  // Nothing was forwarded to the parent for the dragging move.
  EXPECT_FALSE(PeekMessageW(&msg, parent.m_hWnd, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_NOREMOVE));

  button.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(5, 6));
  EXPECT_TRUE(button.m_bHover);
  // Hovering takes the mouse capture, so later moves still arrive once the pointer leaves the
  // button.
  EXPECT_EQ(GetCapture(), button.m_hWnd);
  ASSERT_TRUE(PeekMessageW(&msg, parent.m_hWnd, WM_MOUSEMOVE, WM_MOUSEMOVE, PM_REMOVE));
  POINT screen{5, 6};
  ClientToScreen(button.m_hWnd, &screen);
  EXPECT_EQ(msg.lParam, MAKELPARAM(screen.x, screen.y));  // forwarded in screen coordinates
  EXPECT_EQ(Draw(0).At(0, 0), kOver);

  button.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));  // still over the button: nothing changes
  EXPECT_TRUE(button.m_bHover);
  // Negative client coordinates lie outside the button. Leaving drops hover and the capture, and
  // the next draw shows the normal picture.
  button.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(-30, -20));  // over the parent now
  EXPECT_FALSE(button.m_bHover);
  EXPECT_NE(GetCapture(), button.m_hWnd);
  EXPECT_EQ(Draw(0).At(0, 0), kNormal);

  button.SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));
  EXPECT_TRUE(button.m_bHover);
  // Losing focus also ends hover.
  button.SendMessage(WM_KILLFOCUS, 0, 0);
  EXPECT_FALSE(button.m_bHover);
  // Releases any capture left over so later tests start without one.
  ReleaseCapture();
}

TEST_F(SkinButton, TooltipCarriesTheText) {
  // The second call replaces the text instead of adding a tool, leaving one tool, id 1, with the
  // latest text.
  button.SetTooltipText(L"Start the update");
  button.SetTooltipText(L"Start the update now");
  ASSERT_NE(button.m_ToolTip.m_hWnd, nullptr);
  EXPECT_EQ(button.m_ToolTip.GetToolCount(), 1);
  wchar_t text[80] = {};
  TOOLINFOW info{};
  info.cbSize = sizeof info;
  info.hwnd = button.m_hWnd;
  info.uId = 1;
  info.lpszText = text;
  button.m_ToolTip.SendMessage(TTM_GETTEXTW, 80, reinterpret_cast<LPARAM>(&info));
  EXPECT_STREQ(text, L"Start the update now");
}

}  // namespace
