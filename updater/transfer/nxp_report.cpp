/*
 * Turns a chip name into its layout and builds the NXP reports. Each report starts from a zeroed
 * 264-byte buffer, and the image is stamped in place.
 */
#include "nxp_report.h"

#include <cstring>

namespace {
constexpr uint8_t kReportId = 0x07;

NxpChip Chip(uint32_t blocks, bool configuredIds, bool marker, bool wideIndex, uint32_t delay) {
  // end is blocks * 256: 0x60 gives 0x6000, and 0x160 gives 0x16000.
  return NxpChip{blocks, blocks * static_cast<uint32_t>(kNxpBlockBytes), configuredIds, marker, wideIndex, delay};
}

void Command(uint8_t* report, uint8_t command) {
  std::memset(report, 0, kNxpReportBytes);
  report[0] = kReportId;
  report[1] = command;
}
}  // namespace

bool IsWt32(const std::wstring& icName) { return icName == L"WT32"; }

NxpChip NxpChipFor(const std::wstring& icName) {
  if (icName == L"11U14") return Chip(0x60, true, false, false, 25);
  if (icName == L"11U35_28K") return Chip(0x70, false, true, false, 25);
  if (icName == L"11U36") return Chip(0x160, false, false, true, 25);
  return Chip(0xE0, false, false, false, IsWt32(icName) ? 30 : 25);
}

void StampNxpImage(const NxpChip& chip, uint16_t vendorId, uint16_t productId, uint8_t* image) {
  // For an end of 0x6000 the ids go to 0x5FF8..0x5FFB big-endian, with vendor 0x1234 written as 12
  // 34. Without the marker, the last four bytes keep the image's own bytes.
  uint8_t* at = image + chip.end - 8;
  at[0] = static_cast<uint8_t>(vendorId >> 8);
  at[1] = static_cast<uint8_t>(vendorId);
  at[2] = static_cast<uint8_t>(productId >> 8);
  at[3] = static_cast<uint8_t>(productId);
  if (chip.marker) {
    const uint8_t marker[] = {0x00, 0x00, 0x55, 0xAA};
    std::memcpy(at + 4, marker, sizeof marker);
  }
}

void BuildNxpClear(uint8_t* report) { Command(report, 0x32); }

void BuildNxpWrite(const NxpChip& chip, const uint8_t* image, uint32_t index, uint8_t* report) {
  Command(report, 0x34);
  // For 11U36, index 0x15F gives 01 5F; otherwise only the low byte is written, which is enough
  // for 0xE0 blocks.
  if (chip.wideIndex) {
    report[2] = static_cast<uint8_t>(index >> 8);
    report[3] = static_cast<uint8_t>(index);
  } else {
    report[2] = static_cast<uint8_t>(index);
  }
  std::memcpy(report + kNxpDataAt, image + static_cast<size_t>(index) * kNxpBlockBytes, kNxpBlockBytes);
}

void BuildNxpRestart(uint8_t* report) { Command(report, 0x30); }

// The last block of 224 gives 10 + 17840 / 224 = 89.
int NxpProgress(uint32_t index, uint32_t blocks) { return static_cast<int>(10 + (80 * index) / blocks); }
