#include "transfer/hex_image.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "transfer/nxp_report.h"

namespace {

// A data record of these bytes with its checksum.
std::string Record(const std::vector<uint8_t>& data, unsigned address = 0, unsigned type = 0) {
  char head[16];
  std::snprintf(head, sizeof head, ":%02X%04X%02X", static_cast<unsigned>(data.size()), address, type);
  std::string line = head;
  unsigned sum = static_cast<unsigned>(data.size()) + (address >> 8) + (address & 0xFF) + type;
  for (uint8_t b : data) {
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02X", b);
    line += hex;
    sum += b;
  }
  char check[3];
  std::snprintf(check, sizeof check, "%02X", (0x100 - (sum & 0xFF)) & 0xFF);
  return line + check;
}

std::vector<uint8_t> Bytes(uint8_t from, size_t count) {
  std::vector<uint8_t> bytes(count);
  for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>(from + i);
  return bytes;
}

const std::string kFirst = ":020000040000FA";
const std::string kEof = ":00000001FF";

TEST(HexImage, FirstLine) {
  const struct {
    std::string line;
    bool wt32;
    bool accepted;
  } cases[] = {{":020000040000FA", false, true},  {":020000040000FA", true, true},  {":020000041000EA", true, true},
               {":020000041000EA", false, false}, {":020000040000FA ", false, false}, {":020000040000fa", false, false},
               {"", false, false}};
  for (const auto& c : cases) EXPECT_EQ(HexFirstLineAccepted(c.line, c.wt32), c.accepted) << c.line;
}

TEST(HexImage, TakesDataInFileOrderUntilTheFirstShortLine) {
  std::string r0 = Record(Bytes(0x00, 16), 0x0000), r1 = Record(Bytes(0x10, 16), 0x0010), r2 = Record(Bytes(0x20, 16), 0x0020);
  struct Case {
    const char* name;
    std::string text;
    std::vector<uint8_t> image;
  } cases[] = {
      {"short last record, then the end record", kFirst + "\n" + r0 + "\n" + r1 + "\n" + r2 + "\n" +
                                                     Record({1, 2, 3, 4}, 0x30) + "\n" + kEof + "\n",
       [] {
         std::vector<uint8_t> v = Bytes(0, 48);
         v.insert(v.end(), {1, 2, 3, 4});
         return v;
       }()},
      {"end record adds nothing", kFirst + "\r\n" + r0 + "\r\n" + kEof + "\r\n", Bytes(0, 16)},
      {"no end record", kFirst + "\n" + r0 + "\n" + r1, Bytes(0, 32)},
      {"a second address record ends the data with its two bytes",
       kFirst + "\n" + r0 + "\n" + Record({0x00, 0x01}, 0, 4) + "\n" + r1 + "\n", [] {
         std::vector<uint8_t> v = Bytes(0, 16);
         v.insert(v.end(), {0x00, 0x01});
         return v;
       }()},
      {"addresses are not examined", kFirst + "\n" + Record(Bytes(0x40, 16), 0x8000) + "\n" + kEof, Bytes(0x40, 16)},
      {"lower-case digits", kFirst + "\n" + ":02000000abcd86\n", {0xAB, 0xCD}},
  };
  for (const Case& c : cases) {
    HexImage image = ParseHexImage(c.text, false, kHexImageBytes);
    ASSERT_EQ(image.check, HexCheck::kOk) << c.name << " line " << image.badLine;
    EXPECT_EQ(image.length, c.image.size()) << c.name;
    EXPECT_TRUE(std::equal(c.image.begin(), c.image.end(), image.bytes.begin())) << c.name;
    EXPECT_EQ(image.bytes.size(), kHexImageBytes);
    for (size_t i = c.image.size(); i < c.image.size() + 64; ++i) ASSERT_EQ(image.bytes[i], 0) << c.name;
  }
}

TEST(HexImage, RefusesDamagedFilesBeforeAnythingIsSent) {
  std::string r0 = Record(Bytes(0, 16));
  std::string badSum = r0;
  badSum.back() = badSum.back() == '0' ? '1' : '0';
  std::string nonHex = r0;
  nonHex[12] = 'G';
  struct Case {
    const char* name;
    std::string text;
    bool wt32;
    HexCheck check;
    size_t line;
  } cases[] = {
      {"wrong first line", ":020000040001F9\n" + r0, false, HexCheck::kBadFirstLine, 1},
      {"WT32 first line for another chip", ":020000041000EA\n" + r0, false, HexCheck::kBadFirstLine, 1},
      {"empty file", "", false, HexCheck::kBadFirstLine, 1},
      {"wrong checksum", kFirst + "\n" + r0 + "\n" + badSum + "\n", false, HexCheck::kCorrupt, 3},
      {"non-hex character", kFirst + "\n" + nonHex + "\n", false, HexCheck::kCorrupt, 2},
      {"count does not match the length", kFirst + "\n:10000000" + std::string(30, '0') + "F0\n", false, HexCheck::kCorrupt, 2},
      {"no colon", kFirst + "\n" + r0.substr(1) + "0\n", false, HexCheck::kCorrupt, 2},
      {"short garbage", kFirst + "\nxyz\n", false, HexCheck::kCorrupt, 2},
      {"damaged end record", kFirst + "\n" + r0 + "\n:00000001FE\n", false, HexCheck::kCorrupt, 3},
  };
  for (const Case& c : cases) {
    HexImage image = ParseHexImage(c.text, c.wt32, kHexImageBytes);
    EXPECT_EQ(image.check, c.check) << c.name;
    EXPECT_EQ(image.badLine, c.line) << c.name;
  }
}

TEST(HexImage, RefusesMoreDataThanTheChipHolds) {
  std::string text = kFirst + "\n";
  for (int i = 0; i < 4; ++i) text += Record(Bytes(static_cast<uint8_t>(i), 16)) + "\n";
  EXPECT_EQ(ParseHexImage(text, false, 64).check, HexCheck::kOk);
  HexImage image = ParseHexImage(text, false, 48);
  EXPECT_EQ(image.check, HexCheck::kTooLarge);
  EXPECT_EQ(image.badLine, 5u);
}

TEST(NxpReport, ChipVariants) {
  struct Case {
    const wchar_t* name;
    uint32_t blocks, end;
    bool configuredIds, marker, wide;
    uint32_t delay;
  } cases[] = {
      {L"11U14", 0x60, 0x6000, true, false, false, 25},    {L"11U35_28K", 0x70, 0x7000, false, true, false, 25},
      {L"11U36", 0x160, 0x16000, false, false, true, 25},  {L"WT32", 0xE0, 0xE000, false, false, false, 30},
      {L"11u14", 0xE0, 0xE000, false, false, false, 25},   {L"", 0xE0, 0xE000, false, false, false, 25},
  };
  for (const Case& c : cases) {
    NxpChip chip = NxpChipFor(c.name);
    EXPECT_EQ(chip.blocks, c.blocks);
    EXPECT_EQ(chip.end, c.end);
    EXPECT_EQ(chip.configuredIds, c.configuredIds);
    EXPECT_EQ(chip.marker, c.marker);
    EXPECT_EQ(chip.wideIndex, c.wide);
    EXPECT_EQ(chip.writeDelayMs, c.delay);
  }
}

TEST(NxpReport, StampsIdsAndMarker) {
  std::vector<uint8_t> image(kHexImageBytes, 0x11);
  StampNxpImage(NxpChipFor(L"11U35_28K"), 0x1234, 0xABCD, image.data());
  EXPECT_EQ((std::vector<uint8_t>(image.begin() + 0x6FF8, image.begin() + 0x7000)),
            (std::vector<uint8_t>{0x12, 0x34, 0xAB, 0xCD, 0x00, 0x00, 0x55, 0xAA}));
  EXPECT_EQ(image[0x6FF7], 0x11);
  EXPECT_EQ(image[0x7000], 0x11);
  StampNxpImage(NxpChipFor(L"11U14"), 0x1209, 0x000A, image.data());
  EXPECT_EQ((std::vector<uint8_t>(image.begin() + 0x5FF8, image.begin() + 0x6000)),
            (std::vector<uint8_t>{0x12, 0x09, 0x00, 0x0A, 0x11, 0x11, 0x11, 0x11}));
}

TEST(NxpReport, ReportsAndProgress) {
  std::vector<uint8_t> image(kHexImageBytes);
  for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>(i / 256 + i);
  std::vector<uint8_t> report(kNxpReportBytes, 0xEE);
  BuildNxpWrite(NxpChipFor(L"11U36"), image.data(), 300, report.data());
  EXPECT_EQ((std::vector<uint8_t>(report.begin(), report.begin() + 8)), (std::vector<uint8_t>{0x07, 0x34, 0x01, 0x2C, 0, 0, 0, 0}));
  EXPECT_TRUE(std::equal(image.begin() + 300 * 256, image.begin() + 301 * 256, report.begin() + 8));
  BuildNxpWrite(NxpChipFor(L"11U14"), image.data(), 95, report.data());
  EXPECT_EQ((std::vector<uint8_t>(report.begin(), report.begin() + 8)), (std::vector<uint8_t>{0x07, 0x34, 0x5F, 0, 0, 0, 0, 0}));
  for (auto build : {BuildNxpClear, BuildNxpRestart}) {
    std::fill(report.begin(), report.end(), 0xEE);
    build(report.data());
    EXPECT_EQ(report[0], 0x07);
    for (size_t i = 2; i < kNxpReportBytes; ++i) ASSERT_EQ(report[i], 0);
  }
  const std::pair<uint32_t, int> progress[] = {{0, 10}, {1, 10}, {2, 11}, {3, 12}, {95, 89}};
  for (auto [i, p] : progress) EXPECT_EQ(NxpProgress(i, 96), p) << i;
}

}  // namespace
