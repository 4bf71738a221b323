/*
 * Tests how an update is planned. It checks which transfer method a firmware type and file
 * extension select, and whether an update starts directly or first asks the device into its
 * bootloader. It also checks the restart wait for each Windows version and a timeout that measures
 * elapsed ticks.
 */
#include "app/update_plan.h"

#include <gtest/gtest.h>

namespace {

// Type names match only exactly and case-sensitively. "SNXISP" and "MERROW" pick their method
// whatever the extension. Any other type, even "Merrow" or "MERROW " with a trailing blank, falls
// to NxpHex for "hex" and to DfuBin otherwise.
TEST(UpdatePlan, SelectsTheTransferMethod) {
  struct Case {
    const wchar_t* type;
    const wchar_t* ext;
    TransferMethod method;
  } cases[] = {
      {L"SNXISP", L"bin", TransferMethod::kSnxIsp},   {L"SNXISP", L"hex", TransferMethod::kSnxIsp},
      {L"MERROW", L"hex", TransferMethod::kMerrowBin}, {L"MERROW", L"bin", TransferMethod::kMerrowBin},
      {L"Merrow", L"bin", TransferMethod::kDfuBin},    {L"merrow", L"hex", TransferMethod::kNxpHex},
      {L"snxisp", L"bin", TransferMethod::kDfuBin},    {L"DFU", L"hex", TransferMethod::kNxpHex},
      {L"", L"bin", TransferMethod::kDfuBin},          {L"MERROW ", L"bin", TransferMethod::kDfuBin},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SelectTransferMethod(c.type, c.ext), c.method) << c.type << "/" << c.ext;
  }
}

// The two direct types skip the loader step whether or not the device is in its bootloader. Other
// types ask for the bootloader unless it is already running or the IC name is exactly "Merrow".
TEST(UpdatePlan, DecidesHowAnUpdateStarts) {
  struct Case {
    const wchar_t* type;
    const wchar_t* ic;
    bool inBootloader;
    bool direct;
    bool enter;
  } cases[] = {
      {L"MERROW", L"11U35", false, true, false},  // no loader step, no report
      {L"SNXISP", L"11U35", false, true, false},
      {L"SNXISP", L"11U35", true, true, false},
      {L"DFU", L"11U35", false, false, true},  // the usual DFU start
      {L"DFU", L"11U35", true, false, false},  // already in the bootloader
      {L"DFU", L"Merrow", false, false, false},  // the Merrow chip needs no report, but waits
      {L"DFU", L"merrow", false, false, true},   // case-sensitive
      {L"Merrow", L"11U35", false, false, true},  // FWTYPE differs in case only: a loader method
      {L"", L"", false, false, true},
  };
  for (const Case& c : cases) {
    StartPlan plan = PlanStart(c.type, c.ic, c.inBootloader);
    EXPECT_EQ(plan.direct, c.direct) << c.type << "/" << c.ic << "/" << c.inBootloader;
    EXPECT_EQ(plan.enterBootloader, c.enter) << c.type << "/" << c.ic << "/" << c.inBootloader;
  }
}

// Only 5.1, 6.0 and 6.1 get 15000 ms. Every other version tested, including 5.2, gets 5000.
TEST(UpdatePlan, RestartWaitFollowsTheWindowsVersion) {
  struct Case {
    uint32_t major, minor, ms;
  } cases[] = {{5, 1, 15000}, {6, 0, 15000}, {6, 1, 15000}, {6, 2, 5000}, {6, 3, 5000},
               {10, 0, 5000}, {7, 0, 5000},  {5, 2, 5000}};
  for (const Case& c : cases) EXPECT_EQ(RestartWaitMs(c.major, c.minor), c.ms) << c.major << "." << c.minor;
}

TEST(UpdatePlan, WaitLimitExpiresAtItsLimit) {
  WaitLimit wait;
  wait.Start(1000, 30000);
  EXPECT_FALSE(wait.Expired(1000));
  // The limit is reached exactly at start plus length: 1000 + 30000 = 31000.
  EXPECT_FALSE(wait.Expired(30999));
  EXPECT_TRUE(wait.Expired(31000));
  wait.Start(UINT64_MAX - 10, 100);  // the tick count wraps
  EXPECT_FALSE(wait.Expired(UINT64_MAX));
  // Elapsed time comes from unsigned subtraction. From UINT64_MAX - 10, the value 89 is 100 ticks
  // later and so expired, while UINT64_MAX is only 10 ticks later.
  EXPECT_TRUE(wait.Expired(89));
}

}  // namespace
