/*
 * Turns a firmware file into the block transfer's image and reports. CheckDfuFileSize is expected
 * to pass before MakeDfuImage copies the bytes into a zeroed buffer and records length, byte sum
 * and last block index. BuildDfuBlockReport is then called for each index from 0 to lastBlock, and
 * BuildDfuRestartReport ends the transfer. DfuProgress and DfuStatusText give the progress value
 * and its text for each block.
 */
#include "dfu_report.h"

#include <algorithm>
#include <cstring>
#include <cwchar>

// Accepts 2048 to 60000 bytes, both ends included.
DfuFileCheck CheckDfuFileSize(uint64_t length) {
  if (length < kDfuBlockBytes) return DfuFileCheck::kTooSmall;
  if (length > kDfuMaxFileBytes) return DfuFileCheck::kTooLarge;
  return DfuFileCheck::kOk;
}

DfuImage MakeDfuImage(const uint8_t* file, size_t length) {
  DfuImage image;
  // Clamping to 60000 keeps every block read inside the 100000-byte buffer. The highest index is
  // 60000 / 2048 = 29, and that block ends at 30 × 2048 = 61440.
  length = std::min(length, kDfuMaxFileBytes);
  std::copy(file, file + length, image.bytes.begin());
  image.length = static_cast<uint32_t>(length);
  // The sum fits easily: at most 60000 × 255 = 15300000.
  for (size_t i = 0; i < length; ++i) image.sum += file[i];
  // For a 5000-byte file, lastBlock is 2. Reports 0 to 2 are sent, and the last carries buffer
  // bytes 4096 to 6143, of which bytes 5000 onward are zeros. A 4096-byte file also gives 2, so
  // its last report is all zeros.
  image.lastBlock = image.length / kDfuBlockBytes;
  return image;
}

void BuildDfuBlockReport(const DfuImage& image, uint32_t index, uint8_t* report) {
  std::memset(report, 0, kDfuBlockHeaderBytes);
  report[0] = 0x07;
  report[1] = 0x32;
  // Index and lastBlock are at most 29, so one byte each holds them.
  report[2] = static_cast<uint8_t>(index);
  report[3] = static_cast<uint8_t>(image.lastBlock);
  // Only the last report carries the sum, high byte first. A sum of 0x12345 puts 0x23 and 0x45 in
  // bytes 4 and 5.
  if (index == image.lastBlock) {
    report[4] = static_cast<uint8_t>(image.sum >> 8);
    report[5] = static_cast<uint8_t>(image.sum);
  }
  std::memcpy(report + kDfuBlockHeaderBytes, image.bytes.data() + static_cast<size_t>(index) * kDfuBlockBytes,
              kDfuBlockBytes);
}

void BuildDfuRestartReport(uint8_t* report) {
  std::memset(report, 0, kDfuReportBytes);
  report[0] = 0x07;
  report[1] = 0x30;
}

// lastBlock must be at least 1, which files of 2048 bytes or more guarantee. With lastBlock 2 the
// values are 10, 50 and 90.
int DfuProgress(uint32_t index, uint32_t lastBlock) { return static_cast<int>(10 + (80 * index) / lastBlock); }

std::wstring DfuStatusText(int progress) {
  wchar_t text[64];
  // The extra spaces plus "% 3d" align the number. 5 gives "Completed     5%", 42 gives "Completed
  // 42%", and 100 gives "Completed 100%".
  std::swprintf(text, 64, L"Completed %ls%ls% 3d%%", progress <= 9 ? L" " : L"", progress <= 99 ? L" " : L"",
                progress);
  return text;
}
