/*
 * Checks the Sonix ISP lookup rules: the error text for a result code, which device series load
 * through a buffer, the device bit mask for a count, parsing of a configured checksum, and scaling
 * of the library's percentage to the bar.
 */
#include "transfer/sonix_isp_rules.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(SonixIspRules, ErrorTextsByCode) {
  // A null text marks code 0 as success.
  EXPECT_EQ(IspErrorText(0), nullptr);
  // The whole 32-bit code is compared, not just its low 16 bits, and any code above 40 maps to the
  // unknown text.
  const std::pair<uint32_t, std::wstring> cases[] = {
      {1, L"Wrong Password Format!!"},
      {7, L"Can't Find USB HID Device!!"},
      {34, L"Security = CS3, Unsupport  ISP Download !!"},
      {40, L"Code Option Data Verify Failed!!"},
      {41, L"Unknown ISP Error!!"},
      {0x10000, L"Unknown ISP Error!!"},  // its low 16 bits are 0: still not a success
      {0x10022, L"Unknown ISP Error!!"},
      {0xFFFFFFFF, L"Unknown ISP Error!!"},
  };
  for (const auto& [code, text] : cases) {
    ASSERT_NE(IspErrorText(code), nullptr) << code;
    EXPECT_EQ(IspErrorText(code), text) << code;
  }
}

TEST(SonixIspRules, BufferLoadingSeries) {
  // Of series 0 to 24, only the eight listed load through a buffer.
  for (int series = 0; series < 25; ++series) {
    bool buffer = series == 9 || series == 10 || series == 11 || series == 13 || series == 14 || series == 16 ||
                  series == 17 || series == 18;
    EXPECT_EQ(IsBufferLoadingSeries(series), buffer) << series;
  }
}

TEST(SonixIspRules, DeviceMask) {
  // A count of 0 or less gives no bits, n gives the low n bits, and 32 or more saturates at all
  // bits set.
  const std::pair<int, uint32_t> cases[] = {{-1, 0}, {0, 0}, {1, 1}, {3, 7}, {31, 0x7FFFFFFF}, {32, 0xFFFFFFFF}, {40, 0xFFFFFFFF}};
  for (auto [count, mask] : cases) EXPECT_EQ(IspDeviceMask(count), mask) << count;
}

TEST(SonixIspRules, ConfiguredChecksum) {
  // The text is read as hex with an optional 0x and leading blanks skipped. Reading stops at the
  // first non-hex character, and values past 32 bits saturate at 0xFFFFFFFF.
  const std::pair<std::wstring, uint32_t> cases[] = {
      {L"", 0},          {L"0", 0},           {L"xyz", 0},        {L"000A", 0x000A},   {L"0x000A", 0x000A},
      {L"  000a", 0x000A}, {L"1000A", 0x1000A}, {L"000Azz", 0x000A}, {L"0x", 0},         {L"123456789", 0xFFFFFFFF},
  };
  for (const auto& [text, value] : cases) EXPECT_EQ(ParseIspChecksum(text), value) << std::string(text.begin(), text.end());
}

TEST(SonixIspRules, BarShowsNinetyPercent) {
  // The bar shows 90 % of the library's value, truncated, so 99 gives 89.1, shown as 89.
  const std::pair<int, int> cases[] = {{0, 0}, {1, 0}, {50, 45}, {99, 89}, {100, 90}};
  for (auto [library, bar] : cases) EXPECT_EQ(IspBarPosition(library), bar) << library;
}

}  // namespace
