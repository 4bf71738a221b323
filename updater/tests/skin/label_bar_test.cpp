/*
 * Tests the skinned status label and progress bar. ProgressFillWidth gives the filled width for a
 * bar width and position. The label is driven by posted align and text messages, and the bar by a
 * posted position. After Pump each window's own pixels are read back against flat sheets, so the
 * white text and the fill edge can be found.
 */
#include <gtest/gtest.h>

#include <climits>

#include "skin/label_text.h"
#include "skin/label.h"
#include "skin/progress_bar.h"
#include "skin_test_util.h"

namespace {

// The flat sheet colours, and the white that both controls use for text.
constexpr COLORREF kBack = RGB(0x20, 0x30, 0x60);
constexpr COLORREF kFill = RGB(0x20, 0x90, 0x40);
constexpr COLORREF kWhite = RGB(0xFF, 0xFF, 0xFF);

struct FillCase {
  int width;
  int pos;
  int fill;
};

class FillWidthTable : public ::testing::TestWithParam<FillCase> {};

// The position is clamped to 0..100, and the width is computed in single precision and truncated.
// So 100 at 53 gives 52 rather than 53, 300 at 21 gives 62, and 360 at 1 gives 3.6, shown as 3. A
// width of INT_MAX at 100 stays INT_MAX.
TEST_P(FillWidthTable, SinglePrecisionTruncated) {
  EXPECT_EQ(ProgressFillWidth(GetParam().width, GetParam().pos), GetParam().fill);
}

INSTANTIATE_TEST_SUITE_P(Widths, FillWidthTable,
                         ::testing::Values(FillCase{100, 53, 52}, FillCase{300, 21, 62}, FillCase{100, 0, 0},
                                           FillCase{100, 100, 100}, FillCase{100, 150, 100}, FillCase{100, -5, 0},
                                           FillCase{100, INT_MIN, 0}, FillCase{360, 50, 180}, FillCase{360, 1, 3},
                                           FillCase{0, 50, 0}, FillCase{7, 100, 7}, FillCase{INT_MAX, 100, INT_MAX}));

class SkinLabel : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(parent.m_hWnd, nullptr);
    // The label is 300 by 30, and its background is set directly on m_bmpBack as a flat sheet.
    ASSERT_TRUE(label.Create(RECT{10, 10, 310, 40}, L"", &parent, 0));
    CClientDC dc(&parent);
    MakeFlatSheet(&dc, &label.m_bmpBack, 300, 30, kBack);
  }
  Pixels Show(int align, const wchar_t* text) {
    // Alignment goes before the text, and both are posted, so Pump must run before the window is
    // read.
    label.PostMessage(WM_LABEL_ALIGN, static_cast<WPARAM>(align));
    PostLabelText(label.m_hWnd, text);
    Pump();
    return Pixels::OfWindow(label);
  }
  ParentWnd& parent = ParentWnd::Shared();
  XLabel label;
};

TEST_F(SkinLabel, EmptyTextShowsTheBackgroundOnly) {
  Pixels pixels = Show(1, L"");
  // No text means nothing is drawn over the background.
  EXPECT_EQ(pixels.Count(kBack), 300 * 30);
}

TEST_F(SkinLabel, AlignmentPlacesTheWhiteText) {
  int first = 0, last = 0;
  // Alignment 0 keeps the text at the left, 2 at the right, and 1 centres it to within 6 pixels of
  // the middle.
  Show(0, L"1023").InkColumns(kBack, &first, &last);
  EXPECT_LT(first, 10);
  EXPECT_LT(last, 150);
  Show(2, L"1023").InkColumns(kBack, &first, &last);
  EXPECT_GT(first, 150);
  EXPECT_GE(last, 290);
  Pixels centred = Show(1, L"1023");
  centred.InkColumns(kBack, &first, &last);
  EXPECT_NEAR((first + last) / 2, 150, 6);
  EXPECT_GT(centred.Count(kWhite), 0);
  for (int x = 0; x < 300; ++x) {  // vertically centred: the top and bottom rows stay clear
    EXPECT_EQ(centred.At(x, 0), kBack);
    EXPECT_EQ(centred.At(x, 29), kBack);
  }
}

TEST_F(SkinLabel, TooLongTextStaysOnOneLine) {
  int first = 0, last = 0;
  Pixels pixels = Show(0, L"A status text far too long to fit into the label in one line at all");
  pixels.InkColumns(kBack, &first, &last);
  EXPECT_LT(last, 300);
  // The top row stays clear, so the text was cut rather than wrapped onto a second line.
  for (int x = 0; x < 300; ++x) EXPECT_EQ(pixels.At(x, 0), kBack);
}

TEST_F(SkinLabel, MouseGoesToTheWindowBeneath) {
  // HTTRANSPARENT passes mouse input through to the window beneath.
  EXPECT_EQ(label.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(15, 15)), HTTRANSPARENT);
}

struct BarCase {
  int pos;
  int fill;
  bool text;
};

class SkinBar : public ::testing::TestWithParam<BarCase> {
 protected:
  void SetUp() override {
    ASSERT_NE(parent.m_hWnd, nullptr);
    // The bar is 100 by 24 with id 0x5001. Both sheets are flat, so each pixel shows either the
    // fill or the background.
    ASSERT_TRUE(bar.Create(nullptr, L"", WS_CHILD | WS_VISIBLE, RECT{20, 50, 120, 74}, &parent, 0x5001));
    CClientDC dc(&parent);
    MakeFlatSheet(&dc, &backSheet, 200, 100, kBack);
    MakeFlatSheet(&dc, &fillSheet, 200, 100, kFill);
    bar.SetBitmaps(RECT{20, 50, 120, 74}, &backSheet, &fillSheet);
  }
  ParentWnd& parent = ParentWnd::Shared();
  XProgressBar bar;
  CBitmap backSheet, fillSheet;
};

TEST_P(SkinBar, PositionMessageSetsFillAndText) {
  const BarCase& c = GetParam();
  // INT_MIN posts nothing and checks the position the bar starts with. Other positions go through
  // DWORD so negatives arrive unchanged.
  if (c.pos != INT_MIN) bar.PostMessage(WM_PROGRESS_POS, static_cast<WPARAM>(static_cast<DWORD>(c.pos)));
  Pump();
  EXPECT_EQ(bar.m_nPos, c.pos);
  Pixels pixels = Pixels::OfWindow(bar);
  int mismatches = 0;
  for (int y = 0; y < 24; ++y) {
    for (int x = 0; x < 100; ++x) {
      // Columns left of the fill width must show the fill sheet.
      COLORREF want = x < c.fill ? kFill : kBack;
      if (y == 0 || y == 23) {
        EXPECT_EQ(pixels.At(x, y), want) << x << "," << y;  // rows the text never reaches
      } else {
        mismatches += pixels.At(x, y) != want;
      }
    }
  }
  // Text appears only for positions 0 to 100. The cases at 150 and -5 show bar colours only,
  // though their fill is clamped to 100 and 0.
  EXPECT_EQ(mismatches > 0, c.text);
  EXPECT_EQ(pixels.Count(kWhite) > 0, c.text);
}

INSTANTIATE_TEST_SUITE_P(Positions, SkinBar,
                         ::testing::Values(BarCase{INT_MIN, 0, false},  // as the skin loader leaves it
                                           BarCase{0, 0, true}, BarCase{53, 52, true}, BarCase{100, 100, true},
                                           BarCase{150, 100, false}, BarCase{-5, 0, false}));

// The same hit test for a bar built without the fixture's sheets.
TEST(SkinBarWindow, MouseGoesToTheWindowBeneath) {
  ParentWnd& parent = ParentWnd::Shared();
  ASSERT_NE(parent.m_hWnd, nullptr);
  XProgressBar bar;
  ASSERT_TRUE(bar.Create(nullptr, L"", WS_CHILD | WS_VISIBLE, RECT{0, 0, 50, 10}, &parent, 0x5001));
  EXPECT_EQ(bar.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(15, 15)), HTTRANSPARENT);
}

}  // namespace
