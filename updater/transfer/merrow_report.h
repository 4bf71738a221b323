// The MERROW block protocol's reports and numbers. Every report is 970 bytes, sent whole on
// the command interface (usage page 0xFF01, usage 1): 07 F6 00 <sub-command> for the flash
// commands (01 start, 03 block, 04 end) and 07 B0 for the status and version query. A
// block report carries up to 128 image bytes: 07 F6 00 03 n offset(u32 LE) data xor. The
// status interface (usage page 0xFF00, usage 1) answers with input reports that hold the
// version byte at 10, the status at 11 and the acknowledged byte count at 12..15.
#pragma once

#include <cstddef>
#include <cstdint>

// The one device this protocol speaks to, whatever the configuration names.
constexpr uint16_t kMerrowVendorId = 0x1209;
constexpr uint16_t kMerrowProductId = 0x000C;
constexpr uint16_t kMerrowCommandPage = 0xFF01;
constexpr uint16_t kMerrowStatusPage = 0xFF00;
constexpr uint16_t kMerrowUsage = 0x0001;

constexpr size_t kMerrowReportBytes = 970;
constexpr size_t kMerrowBlockBytes = 128;
constexpr size_t kMerrowImageBytes = 100000;
constexpr size_t kMerrowMaxFileBytes = 60000;
constexpr size_t kMerrowInputBytes = 31;

constexpr size_t kMerrowVersionAt = 10;
constexpr size_t kMerrowStatusAt = 11;
constexpr size_t kMerrowAckAt = 12;
constexpr uint8_t kMerrowReady = 1;    // the device takes the next command
constexpr uint8_t kMerrowDone = 3;     // the device took the image and restarts
constexpr uint8_t kMerrowRunning = 0;  // the firmware runs and reports its version

enum class MerrowFileCheck { kOk, kTooSmall, kTooLarge };
// A file under one block leaves no block count to divide the progress by; one over 60000
// bytes does not fit the read.
MerrowFileCheck CheckMerrowFileSize(uint64_t length);

// The image cut into blocks: blocks whole ones, then one of rest bytes (possibly none).
struct MerrowBlocks {
  uint32_t blocks;
  uint32_t rest;
};
MerrowBlocks CountMerrowBlocks(uint32_t length);

// Each builder writes only the bytes its report owns; the transfer keeps one buffer, so
// the end report and the query after it carry the bytes of the last block report.
void BuildMerrowStart(uint8_t* report);  // zeroes the whole report
// Block index of the image (of length bytes): zeroes bytes 9..969 and writes 0..9+n.
void BuildMerrowBlock(const uint8_t* image, uint32_t length, uint32_t index, uint8_t* report);
void BuildMerrowEnd(uint8_t* report);             // bytes 0..3 only
void BuildMerrowRestartQuery(uint8_t* report);    // bytes 0..1 only
void BuildMerrowVersionQuery(uint8_t* report);    // 07 B0 and 968 zeros

// Offset, size and the count the device acknowledges once block index is written.
uint32_t MerrowBlockOffset(uint32_t index);
uint32_t MerrowBlockSize(uint32_t length, uint32_t index);
uint8_t MerrowXor(const uint8_t* data, size_t length);

// Progress of block i of 0..blocks: 10 for the first up to 90 for the last (blocks > 0).
int MerrowProgress(uint32_t index, uint32_t blocks);

// The version a version byte stands for: 0x1000 plus its decimal digits read as hex
// digits (23 gives 0x1023, 123 gives 0x1123).
unsigned MerrowVersionFromByte(uint8_t versionByte);
