#include "app/usb_path.h"

#include <gtest/gtest.h>

#include <cwchar>

namespace {

constexpr int kVid = 0x1209, kPid = 0x000A, kVidBoot = 0x1209, kPidBoot = 0x000B;

TEST(UsbPath, MatchesVendorAndProductIdDigits) {
  struct Case {
    const wchar_t* path;
    bool normal, bootloader;
  } cases[] = {
      {L"\\\\?\\USB#VID_1209&PID_000A#SIM0000#{a5dcbf10-6530-11d2-901f-00c04fb951ed}", true, false},
      {L"\\\\?\\USB#VID_1209&PID_000B#SIM0000#{a5dcbf10-6530-11d2-901f-00c04fb951ed}", false, true},
      {L"\\\\?\\USB#VID_1209&PID_000a#SIM0000#{a5dcbf10-6530-11d2-901f-00c04fb951ed}", false, false},  // lower case
      {L"\\\\?\\USB#VID_FFFF&PID_000A#SIM0000#{a5dcbf10-6530-11d2-901f-00c04fb951ed}", false, false},  // other vendor
      {L"\\\\?\\USB#VID_1209&PID_000A", true, false},  // exactly 25 characters
      {L"\\\\?\\USB#VID_1209&PID_000", false, false},   // 24 characters
      {L"", false, false},
  };
  for (const Case& c : cases) {
    UsbPathMatch match = MatchUsbPath(c.path, std::wcslen(c.path) + 1, kVid, kPid, kVidBoot, kPidBoot);
    EXPECT_EQ(match.normal, c.normal) << c.path;
    EXPECT_EQ(match.bootloader, c.bootloader) << c.path;
  }
}

TEST(UsbPath, ReadsOnlyWithinTheRecord) {
  // No terminator inside the record: the characters beyond maxChars are never looked at.
  const wchar_t path[] = L"\\\\?\\USB#VID_1209&PID_000A#SIM";
  EXPECT_FALSE(MatchUsbPath(path, 24, kVid, kPid, kVidBoot, kPidBoot).normal);
  EXPECT_TRUE(MatchUsbPath(path, 25, kVid, kPid, kVidBoot, kPidBoot).normal);
  EXPECT_FALSE(MatchUsbPath(nullptr, 100, kVid, kPid, kVidBoot, kPidBoot).normal);
}

TEST(UsbPath, SameIdsInBothModesMatchBoth) {
  UsbPathMatch match = MatchUsbPath(L"\\\\?\\USB#VID_ABCD&PID_ABCD#1", 100, 0xABCD, 0xABCD, 0xABCD, 0xABCD);
  EXPECT_TRUE(match.normal);
  EXPECT_TRUE(match.bootloader);
  // An id of five hex digits is written with five and never equals four path digits.
  EXPECT_FALSE(MatchUsbPath(L"\\\\?\\USB#VID_ABCD&PID_BCDE#1", 100, 0xABCD, 0x1BCDE, 0, 0).normal);
}

}  // namespace
