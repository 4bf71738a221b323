/*
 * Tests the DFU report helpers: the accepted file sizes, the chain of block reports built from one
 * image, the restart report, and the progress and status texts. The block-report test rebuilds
 * each report from the file and checks it byte by byte. It expects the 16-bit sum of the file only
 * in the last report, and zeros wherever a block runs past the file.
 */
#include "transfer/dfu_report.h"

#include <gtest/gtest.h>

#include <numeric>

namespace {

// Byte i is i*7 plus i/256, cut to 8 bits, so each 256-byte run is shifted from the one before it;
// a report that copies from the wrong offset then fails the comparison.
std::vector<uint8_t> Pattern(size_t length) {
  std::vector<uint8_t> file(length);
  for (size_t i = 0; i < length; ++i) file[i] = static_cast<uint8_t>(i * 7 + i / 256);
  return file;
}

// The cases fix the accepted range as 2048 to 60000 bytes inclusive, with one case on each side of
// each bound; a length of 2^40 must still come out too large rather than wrap.
TEST(DfuReport, ChecksFileSizes) {
  struct Case {
    uint64_t length;
    DfuFileCheck check;
  } cases[] = {{0, DfuFileCheck::kTooSmall},     {2047, DfuFileCheck::kTooSmall}, {2048, DfuFileCheck::kOk},
               {60000, DfuFileCheck::kOk},        {60001, DfuFileCheck::kTooLarge}, {100000, DfuFileCheck::kTooLarge},
               {1ull << 40, DfuFileCheck::kTooLarge}};
  for (const Case& c : cases) EXPECT_EQ(CheckDfuFileSize(c.length), c.check) << c.length;
}

TEST(DfuReport, BuildsEveryReportOfAnImage) {
  struct Case {
    size_t length;
    uint8_t fill;  // 0: a pattern
    uint32_t lastBlock;
    uint32_t sum;
    size_t bytesInLast;
  } cases[] = {
      {4096, 0xFF, 2, 0xFF000, 0},  // a whole number of blocks: the last report carries only the sum
      {5000, 0x01, 2, 5000, 904},
      {2048, 0x02, 1, 4096, 0},
      {60000, 0x00, 29, 0, 608},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> file = c.fill ? std::vector<uint8_t>(c.length, c.fill) : Pattern(c.length);
    // The sum adds every byte into 32 bits; 4096 bytes of 0xFF give 0xFF000, and 5000 bytes of
    // 0x01 give 5000.
    uint32_t sum = std::accumulate(file.begin(), file.end(), 0u);
    if (c.fill) {
      EXPECT_EQ(sum, c.sum);
    }
    // The cases fix the block at 2048 bytes: 5000 = 2*2048 + 904 gives lastBlock 2 with 904 bytes
    // in it, and 4096 gives lastBlock 2 with none, so a whole-block file still gets a closing
    // report.
    DfuImage image = MakeDfuImage(file.data(), file.size());
    EXPECT_EQ(image.lastBlock, c.lastBlock) << c.length;
    EXPECT_EQ(image.sum, sum) << c.length;
    std::vector<uint8_t> report(kDfuReportBytes);
    // lastBlock is an index, so the loop builds lastBlock + 1 reports, the last one included.
    for (uint32_t i = 0; i <= image.lastBlock; ++i) {
      BuildDfuBlockReport(image, i, report.data());
      bool last = i == image.lastBlock;
      EXPECT_EQ(report[0], 0x07);
      EXPECT_EQ(report[1], 0x32);
      EXPECT_EQ(report[2], i);
      EXPECT_EQ(report[3], c.lastBlock);
      // Bytes 4 and 5 carry the sum high byte first, and only in the last report; the other
      // reports have zeros there.
      EXPECT_EQ(report[4], last ? static_cast<uint8_t>(sum >> 8) : 0) << c.length << " block " << i;
      EXPECT_EQ(report[5], last ? static_cast<uint8_t>(sum) : 0) << c.length << " block " << i;
      EXPECT_EQ(report[6], 0);
      EXPECT_EQ(report[7], 0);
      size_t from = i * kDfuBlockBytes;
      size_t fileBytes = last ? c.bytesInLast : kDfuBlockBytes;
      for (size_t k = 0; k < kDfuBlockBytes; ++k) {
        // Past the file's bytes the payload must be zero, so a last block with 0 file bytes is
        // 2048 zeros.
        uint8_t want = k < fileBytes ? file[from + k] : 0;
        ASSERT_EQ(report[8 + k], want) << c.length << " block " << i << " byte " << k;
      }
    }
  }
}

// 0xFF000 cut to 16 bits is 0xF000, so byte 4 is 0xF0 and byte 5 is 0x00; the bit above is
// dropped.
TEST(DfuReport, SendsOnlyTheLowSixteenBitsOfTheSum) {
  std::vector<uint8_t> file(4096, 0xFF);  // 0xFF000
  DfuImage image = MakeDfuImage(file.data(), file.size());
  std::vector<uint8_t> report(kDfuReportBytes);
  BuildDfuBlockReport(image, 2, report.data());
  EXPECT_EQ(report[4], 0xF0);
  EXPECT_EQ(report[5], 0x00);
}

TEST(DfuReport, RestartReportIsTheCommandAndZeros) {
  // Filled with 0xAA first, so any byte the builder leaves unwritten shows as nonzero.
  std::vector<uint8_t> report(kDfuReportBytes, 0xAA);
  BuildDfuRestartReport(report.data());
  EXPECT_EQ(report[0], 0x07);
  EXPECT_EQ(report[1], 0x30);
  for (size_t k = 2; k < kDfuReportBytes; ++k) ASSERT_EQ(report[k], 0) << k;
}

// The cases fit 10 + 80*index/last, rounded down: 1 of 29 gives 12.76, so 12, and 28 of 29 gives
// 87.24, so 87. The first block is 10 and the last is 90.
TEST(DfuReport, ProgressAndStatusTexts) {
  struct Case {
    uint32_t index, last;
    int progress;
  } progress[] = {{0, 2, 10}, {1, 2, 50}, {2, 2, 90}, {0, 29, 10}, {1, 29, 12}, {28, 29, 87}, {29, 29, 90}, {0, 1, 10}};
  for (const Case& c : progress) EXPECT_EQ(DfuProgress(c.index, c.last), c.progress) << c.index << "/" << c.last;
  struct Text {
    int p;
    const wchar_t* text;
  } texts[] = {{5, L"Completed     5%"}, {10, L"Completed   10%"}, {42, L"Completed   42%"},
               {90, L"Completed   90%"}, {100, L"Completed  100%"}, {0, L"Completed     0%"}};
  // The expected texts put five spaces before a single digit, three before two digits and two
  // before 100.
  for (const Text& t : texts) EXPECT_EQ(DfuStatusText(t.p), t.text) << t.p;
}

}  // namespace
