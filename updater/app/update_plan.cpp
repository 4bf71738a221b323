/*
 * Pure decisions from the firmware type, extension, IC name and Windows version, with no window or
 * device access. Comparisons are exact and case-sensitive.
 */
#include "update_plan.h"

TransferMethod SelectTransferMethod(const std::wstring& fwType, const std::wstring& fwExt) {
  if (fwType == L"SNXISP") return TransferMethod::kSnxIsp;
  if (fwType == L"MERROW") return TransferMethod::kMerrowBin;
  if (fwExt == L"hex") return TransferMethod::kNxpHex;
  return TransferMethod::kDfuBin;
}

StartPlan PlanStart(const std::wstring& fwType, const std::wstring& icName, bool inBootloader) {
  if (fwType == L"MERROW" || fwType == L"SNXISP") return StartPlan{true, false};
  // The enter-bootloader report is skipped when the device is already in its bootloader or the IC
  // name is exactly "Merrow".
  return StartPlan{false, !inBootloader && icName != L"Merrow"};
}

// For example, 6.1 gives 15000, while 6.2 and 10.0 give 5000.
uint32_t RestartWaitMs(uint32_t major, uint32_t minor) { return major > 6 || minor > 1 ? 5000 : 15000; }
