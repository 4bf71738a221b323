// The NXP (LPC11Uxx) bootloader's image layout and reports. The chip name decides how many
// 256-byte blocks are sent, where the image ends (E), which ids are stamped at E-8 (vendor
// id high, low, product id high, low), whether the marker 00 00 55 AA follows them, and
// how the block index is written. Every report is 264 bytes: 07 32 (clear the flash),
// 07 34 with the index in bytes 2..3 and the block in bytes 8..263 (write), 07 30 (restart).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

constexpr size_t kNxpReportBytes = 264;
constexpr size_t kNxpBlockBytes = 256;
constexpr size_t kNxpDataAt = 8;

struct NxpChip {
  uint32_t blocks;
  uint32_t end;          // E = blocks * 256
  bool configuredIds;    // stamp the configured normal ids, not those the device was found by
  bool marker;           // 00 00 55 AA at E-4
  bool wideIndex;        // index bits 15..8 in byte 2, bits 7..0 in byte 3
  uint32_t writeDelayMs;
};
// By exact, case-sensitive name: "11U14", "11U35_28K", "11U36", anything else ("WT32" with
// its longer write delay).
NxpChip NxpChipFor(const std::wstring& icName);
bool IsWt32(const std::wstring& icName);

// Writes the ids (and the marker) into the image's last eight bytes before E.
void StampNxpImage(const NxpChip& chip, uint16_t vendorId, uint16_t productId, uint8_t* image);

void BuildNxpClear(uint8_t* report);
void BuildNxpWrite(const NxpChip& chip, const uint8_t* image, uint32_t index, uint8_t* report);
void BuildNxpRestart(uint8_t* report);

// Progress of block i: 10 + 80 * i / blocks.
int NxpProgress(uint32_t index, uint32_t blocks);
