/*
 * Fills the MERROW reports byte by byte in a caller's buffer and derives block offsets, sizes,
 * progress and versions. The end report and the restart query leave the rest of the buffer as it
 * was.
 */
#include "merrow_report.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr uint8_t kReportId = 0x07;
constexpr uint8_t kFlash = 0xF6;
constexpr uint8_t kQuery = 0xB0;
constexpr size_t kDataAt = 9;

void Put32(uint8_t* at, uint32_t value) {
  // Little-endian: 256 is written as 00 01 00 00.
  for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

void FlashCommand(uint8_t* report, uint8_t sub) {
  report[0] = kReportId;
  report[1] = kFlash;
  report[2] = 0;
  report[3] = sub;
}
}  // namespace

MerrowFileCheck CheckMerrowFileSize(uint64_t length) {
  // 128 and 60000 bytes are both accepted.
  if (length < kMerrowBlockBytes) return MerrowFileCheck::kTooSmall;
  if (length > kMerrowMaxFileBytes) return MerrowFileCheck::kTooLarge;
  return MerrowFileCheck::kOk;
}

MerrowBlocks CountMerrowBlocks(uint32_t length) {
  // 300 bytes give 2 whole blocks and a rest of 44.
  return MerrowBlocks{length / static_cast<uint32_t>(kMerrowBlockBytes), length % static_cast<uint32_t>(kMerrowBlockBytes)};
}

void BuildMerrowStart(uint8_t* report) {
  std::memset(report, 0, kMerrowReportBytes);
  FlashCommand(report, 0x01);
}

uint32_t MerrowBlockOffset(uint32_t index) { return index * static_cast<uint32_t>(kMerrowBlockBytes); }

uint32_t MerrowBlockSize(uint32_t length, uint32_t index) {
  uint32_t offset = MerrowBlockOffset(index);
  // Past the end, such as block 2 of a 256-byte image, the size is 0.
  if (offset >= length) return 0;
  return std::min(length - offset, static_cast<uint32_t>(kMerrowBlockBytes));
}

uint8_t MerrowXor(const uint8_t* data, size_t length) {
  uint8_t x = 0;
  for (size_t i = 0; i < length; ++i) x ^= data[i];
  return x;
}

void BuildMerrowBlock(const uint8_t* image, uint32_t length, uint32_t index, uint8_t* report) {
  uint32_t offset = MerrowBlockOffset(index);
  uint32_t n = MerrowBlockSize(length, index);
  std::memset(report + kDataAt, 0, kMerrowReportBytes - kDataAt);
  FlashCommand(report, 0x03);
  // n is at most 128, so it fits byte 4; for n 0 the xor 0 lands at byte 9.
  report[4] = static_cast<uint8_t>(n);
  Put32(report + 5, offset);
  if (n) std::memcpy(report + kDataAt, image + offset, n);
  report[kDataAt + n] = MerrowXor(report + kDataAt, n);
}

void BuildMerrowEnd(uint8_t* report) { FlashCommand(report, 0x04); }

void BuildMerrowRestartQuery(uint8_t* report) {
  report[0] = kReportId;
  report[1] = kQuery;
}

void BuildMerrowVersionQuery(uint8_t* report) {
  std::memset(report, 0, kMerrowReportBytes);
  BuildMerrowRestartQuery(report);
}

int MerrowProgress(uint32_t index, uint32_t blocks) {
  // Computed in 64 bits: 2 blocks give 10, 50 and 90 for indexes 0 to 2.
  return static_cast<int>(10 + (static_cast<uint64_t>(index) * 80) / blocks);
}

unsigned MerrowVersionFromByte(uint8_t versionByte) {
  unsigned value = 0;
  unsigned digit = 1;
  // Each decimal digit becomes a hex digit: 255 gives 0x255, so the result is 0x1255; 0 gives
  // 0x1000.
  for (unsigned rest = versionByte; rest; rest /= 10, digit *= 16) value += (rest % 10) * digit;
  return 0x1000 + value;
}
