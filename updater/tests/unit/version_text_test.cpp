/*
 * Tests for two text formatters, one table of fixed input and output per function. PadVersionText
 * rewrites a CString in place. DeviceVersionText turns a numeric device version into the same kind
 * of text. Each failure message names the input that failed.
 */
#include "app/version_text.h"

#include <gtest/gtest.h>

namespace {

// The cases pin leading digits padded to four places, "0" for empty or non-numeric text, and
// longer numbers left as they are. They also fix the outputs for signs and leading spaces.
TEST(VersionText, PadsToFourDigits) {
  struct Case {
    const wchar_t* text;
    const wchar_t* padded;
  } cases[] = {
      {L"0", L"0"},         {L"", L"0"},        {L"7", L"0007"},     {L"42", L"0042"},   {L"105", L"0105"},
      {L"1023", L"1023"},   {L"12345", L"12345"}, {L"-5", L"000-5"}, {L"-3", L"000-3"}, {L"12abc", L"0012"},
      {L"  9", L"0009"},    {L"abc", L"0"},     {L"+15", L"0015"},   {L"0007", L"0007"},
  };
  for (const Case& c : cases) {
    CString text = c.text;
    PadVersionText(text);
    EXPECT_EQ(text, c.padded) << c.text;
  }
}

// The cases match writing the value in hex and padding that text. 0x10A3 prints as 10A3, whose
// leading digits 10 give 0010. 0xA1 starts with a letter and gives "0".
TEST(VersionText, DeviceVersionShowsItsHexDigitsAsDecimal) {
  struct Case {
    unsigned int version;
    const wchar_t* text;
  } cases[] = {{0x1023, L"1023"}, {0x105, L"0105"}, {0x10A3, L"0010"}, {0xA1, L"0"}, {0, L"0"}, {0x7, L"0007"}};
  for (const Case& c : cases) EXPECT_EQ(DeviceVersionText(c.version), c.text) << c.version;
}

}  // namespace
