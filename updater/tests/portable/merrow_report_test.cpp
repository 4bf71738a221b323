/*
 * Tests the Merrow transfer helpers as plain functions: the size limits on an image, its split
 * into 128-byte blocks with a shorter last block, the progress value for each block, the byte
 * layout of the block, start, end and query reports, and the version number read from one byte.
 * Each report is built into a caller's buffer of kMerrowReportBytes. The tests prefill that buffer
 * to show which bytes each builder clears and which it leaves alone.
 */
#include "transfer/merrow_report.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Both bounds are inclusive, at 128 and 60000. The low 32 bits of 1 << 33 are 0, so this case
// would read kTooSmall if the length were cut to 32 bits.
TEST(MerrowReport, FileSizesThatTheTransferCarries) {
  const std::pair<uint64_t, MerrowFileCheck> cases[] = {
      {0, MerrowFileCheck::kTooSmall},      {127, MerrowFileCheck::kTooSmall},   {128, MerrowFileCheck::kOk},
      {60000, MerrowFileCheck::kOk},        {60001, MerrowFileCheck::kTooLarge}, {100001, MerrowFileCheck::kTooLarge},
      {1ull << 33, MerrowFileCheck::kTooLarge}};
  for (auto [length, check] : cases) EXPECT_EQ(CheckMerrowFileSize(length), check) << length;
}

// blocks counts only full 128-byte blocks and rest is what remains, e.g. 300 = 2 * 128 + 44 and
// 60000 = 468 * 128 + 96. Index blocks names the short, possibly empty, last block. The progress
// cases fit 10 + 80 * i / blocks, which gives 10, 50 and 90 for two blocks.
TEST(MerrowReport, BlocksOffsetsSizesAndProgress) {
  struct Case {
    uint32_t length, blocks, rest;
    std::vector<int> progress;
  } cases[] = {
      {300, 2, 44, {10, 50, 90}},
      {256, 2, 0, {10, 50, 90}},
      {128, 1, 0, {10, 90}},
      {60000, 468, 96, {}},
  };
  for (const Case& c : cases) {
    MerrowBlocks count = CountMerrowBlocks(c.length);
    EXPECT_EQ(count.blocks, c.blocks);
    EXPECT_EQ(count.rest, c.rest);
    EXPECT_EQ(MerrowBlockSize(c.length, count.blocks), c.rest);
    for (uint32_t i = 0; i < count.blocks; ++i) EXPECT_EQ(MerrowBlockSize(c.length, i), 128u);
    for (size_t i = 0; i < c.progress.size(); ++i) EXPECT_EQ(MerrowProgress(static_cast<uint32_t>(i), c.blocks), c.progress[i]);
    // The last block reports 90 in every case here, even when it is empty.
    EXPECT_EQ(MerrowProgress(count.blocks, count.blocks), 90);
  }
}

TEST(MerrowReport, BlockReportLayout) {
  std::vector<uint8_t> image(300);
  for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>(i ^ 0x5A);
  std::vector<uint8_t> report(kMerrowReportBytes, 0xEE);  // left over from an earlier report
  // Block 2 of a 300-byte image is the 44-byte tail that starts at offset 256.
  BuildMerrowBlock(image.data(), 300, 2, report.data());
  EXPECT_EQ(report[0], 0x07);
  EXPECT_EQ(report[1], 0xF6);
  EXPECT_EQ(report[2], 0x00);
  EXPECT_EQ(report[3], 0x03);
  EXPECT_EQ(report[4], 44);
  // Bytes 5 to 8 hold the offset 256 with its least significant byte first.
  EXPECT_EQ((std::vector<uint8_t>(report.begin() + 5, report.begin() + 9)), (std::vector<uint8_t>{0x00, 0x01, 0, 0}));
  EXPECT_TRUE(std::equal(image.begin() + 256, image.end(), report.begin() + 9));
  // The checksum comes straight after the data, at 9 plus the block size. For an empty block it
  // lands at byte 9 and is 0.
  EXPECT_EQ(report[9 + 44], MerrowXor(image.data() + 256, 44));
  // Everything after the checksum is zeroed, overwriting the 0xEE fill.
  for (size_t i = 9 + 45; i < kMerrowReportBytes; ++i) ASSERT_EQ(report[i], 0) << i;

  BuildMerrowBlock(image.data(), 256, 2, report.data());  // the empty last block
  EXPECT_EQ(report[4], 0);
  EXPECT_EQ(report[9], 0);

  const uint8_t a[] = {0x01, 0x02, 0x03};
  const uint8_t b[] = {0xA5};
  // 1 ^ 2 ^ 3 is 0, a single byte gives itself, and zero bytes give 0.
  EXPECT_EQ(MerrowXor(a, 3), 0x00);
  EXPECT_EQ(MerrowXor(b, 1), 0xA5);
  EXPECT_EQ(MerrowXor(a, 0), 0x00);
}

TEST(MerrowReport, EndAndQueryKeepTheBytesAfterTheirOwn) {
  std::vector<uint8_t> report(kMerrowReportBytes, 0x33);
  BuildMerrowEnd(report.data());
  // End and the restart query write only bytes 0 to 3, so byte 4 keeps the 0x33 fill.
  EXPECT_EQ((std::vector<uint8_t>(report.begin(), report.begin() + 5)), (std::vector<uint8_t>{0x07, 0xF6, 0, 0x04, 0x33}));
  BuildMerrowRestartQuery(report.data());
  EXPECT_EQ((std::vector<uint8_t>(report.begin(), report.begin() + 5)), (std::vector<uint8_t>{0x07, 0xB0, 0, 0x04, 0x33}));
  BuildMerrowVersionQuery(report.data());
  EXPECT_EQ(report[0], 0x07);
  EXPECT_EQ(report[1], 0xB0);
  // The version query, unlike those two, zeroes every byte after its first two.
  for (size_t i = 2; i < kMerrowReportBytes; ++i) ASSERT_EQ(report[i], 0) << i;
  std::vector<uint8_t> start(kMerrowReportBytes, 0x33);
  BuildMerrowStart(start.data());
  EXPECT_EQ((std::vector<uint8_t>(start.begin(), start.begin() + 4)), (std::vector<uint8_t>{0x07, 0xF6, 0, 0x01}));
  // Start zeroes every byte from index 4 on.
  for (size_t i = 4; i < kMerrowReportBytes; ++i) ASSERT_EQ(start[i], 0) << i;
}

TEST(MerrowReport, VersionByteDigitsReadAsHex) {
  // The byte's decimal digits are read as hex digits with 0x1000 added, so 123 becomes 0x123 +
  // 0x1000 = 0x1123.
  const std::pair<uint8_t, unsigned> cases[] = {{23, 0x1023}, {5, 0x1005}, {123, 0x1123}, {255, 0x1255}, {10, 0x1010}, {1, 0x1001}};
  for (auto [byte, version] : cases) EXPECT_EQ(MerrowVersionFromByte(byte), version) << int(byte);
}

}  // namespace
