// The DFU-style block transfer's image and reports: the image is cut into 2048-byte
// blocks, each sent in one 2056-byte feature report (07 32 index last-index sum-hi sum-lo
// 0 0, then the block); the last report carries the low 16 bits of the file's byte sum.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr size_t kDfuImageBytes = 100000;  // the zeroed image buffer
constexpr size_t kDfuMaxFileBytes = 60000;  // the most a firmware file may hold
constexpr size_t kDfuBlockBytes = 2048;
constexpr size_t kDfuReportBytes = 2056;
constexpr uint32_t kDfuBlockHeaderBytes = 8;

enum class DfuFileCheck { kOk, kTooSmall, kTooLarge };
// A file under one block leaves no block count to divide by; one over 60000 bytes does not
// fit the read.
DfuFileCheck CheckDfuFileSize(uint64_t length);

struct DfuImage {
  std::vector<uint8_t> bytes = std::vector<uint8_t>(kDfuImageBytes, 0);
  uint32_t length = 0;    // L, the file's length
  uint32_t sum = 0;       // S, the byte sum of the L file bytes
  uint32_t lastBlock = 0;  // n = L / 2048: reports 0..n are sent
};
// The image of a file whose size passed CheckDfuFileSize.
DfuImage MakeDfuImage(const uint8_t* file, size_t length);

// Report i of the image, 2056 bytes.
void BuildDfuBlockReport(const DfuImage& image, uint32_t index, uint8_t* report);
// The restart command, 2056 bytes: 07 30 and zeros.
void BuildDfuRestartReport(uint8_t* report);

// Progress stored for block i of 0..n: 10 for block 0 up to 90 for block n.
int DfuProgress(uint32_t index, uint32_t lastBlock);
// "Completed" and the progress p, right-aligned ("Completed     5%", "Completed   42%").
std::wstring DfuStatusText(int progress);
