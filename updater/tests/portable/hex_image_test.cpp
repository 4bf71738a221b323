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

HexImage Parse(const std::string& text, bool wt32 = false, size_t limit = kHexImageBytes) {
  return ParseHexImage(reinterpret_cast<const uint8_t*>(text.data()), text.size(), wt32, limit);
}

std::vector<uint8_t> Join(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Files read whole: 16-byte records from the first address on, at most one shorter data
// record, then records without data. Their image is the data in file order from offset 0.
TEST(HexImage, TakesDataInFileOrderUntilTheFirstShortLine) {
  std::string r0 = Record(Bytes(0x00, 16), 0x0000), r1 = Record(Bytes(0x10, 16), 0x0010), r2 = Record(Bytes(0x20, 16), 0x0020);
  std::string start = Record({0x00, 0x00, 0x01, 0x01}, 0, 5);
  struct Case {
    const char* name;
    std::string text;
    std::vector<uint8_t> image;
  } cases[] = {
      {"short last record, then the end record",
       kFirst + "\n" + r0 + "\n" + r1 + "\n" + r2 + "\n" + Record({1, 2, 3, 4}, 0x30) + "\n" + kEof + "\n",
       Join(Bytes(0, 48), {1, 2, 3, 4})},
      {"end record adds nothing", kFirst + "\r\n" + r0 + "\r\n" + kEof + "\r\n", Bytes(0, 16)},
      {"no end record", kFirst + "\n" + r0 + "\n" + r1, Bytes(0, 32)},
      {"a start address record after the short record",
       kFirst + "\n" + r0 + "\n" + Record({9}, 0x10) + "\n" + start + "\n" + kEof + "\n", Join(Bytes(0, 16), {9})},
      {"blank lines after the end record", kFirst + "\n" + r0 + "\n" + kEof + "\n\n\r\n", Bytes(0, 16)},
      {"a blank line, then only the end record", kFirst + "\n" + r0 + "\n\n" + kEof + "\n", Bytes(0, 16)},
      {"a second address record with no data after it ends the data with its two bytes",
       kFirst + "\n" + r0 + "\n" + Record({0x00, 0x01}, 0, 4) + "\n" + kEof + "\n", Join(Bytes(0, 16), {0x00, 0x01})},
      {"the first data address is where the image starts",
       kFirst + "\n" + Record(Bytes(0x40, 16), 0x8000) + "\n" + Record(Bytes(0x50, 16), 0x8010) + "\n" + kEof,
       Bytes(0x40, 32)},
      {"lower-case digits", kFirst + "\n" + ":02000000abcd86\n", {0xAB, 0xCD}},
      {"Ctrl-Z ends the text without an end record", kFirst + "\r\n" + r0 + "\r\n" + r1 + "\r\n\x1A", Bytes(0, 32)},
      {"nothing after Ctrl-Z is read", kFirst + "\n" + r0 + "\n" + kEof + "\n\x1A" + r1 + "\nxyz\n", Bytes(0, 16)},
  };
  for (const Case& c : cases) {
    HexImage image = Parse(c.text);
    ASSERT_EQ(image.check, HexCheck::kOk) << c.name << " line " << image.badLine;
    EXPECT_EQ(image.length, c.image.size()) << c.name;
    EXPECT_TRUE(std::equal(c.image.begin(), c.image.end(), image.bytes.begin())) << c.name;
    EXPECT_EQ(image.bytes.size(), kHexImageBytes);
    for (size_t i = c.image.size(); i < c.image.size() + 64; ++i) ASSERT_EQ(image.bytes[i], 0) << c.name;
  }
}

// Files whose image would not hold all of their data are refused, not written in part.
TEST(HexImage, RefusesFilesWhoseImageWouldLoseData) {
  std::string r0 = Record(Bytes(0x00, 16), 0x0000), r1 = Record(Bytes(0x10, 16), 0x0010);
  std::string r2 = Record(Bytes(0x20, 16), 0x0020);
  std::string tail = Record({1, 2, 3, 4}, 0x20);
  struct Case {
    const char* name;
    std::string text;
    size_t line;
  } cases[] = {
      {"two sections, each ending in a short record",
       kFirst + "\n" + r0 + "\n" + r1 + "\n" + tail + "\n" + Record(Bytes(0x40, 16), 0x24) + "\n" +
           Record({5, 6}, 0x34) + "\n" + kEof + "\n",
       5},
      {"a blank line between data records", kFirst + "\n" + r0 + "\n" + r1 + "\n\n" + r2 + "\n" + kEof + "\n", 5},
      {"only the end record", kFirst + "\n" + kEof + "\n", 2},
      {"only the first line", kFirst + "\n", 1},
      {"a gap between data records", kFirst + "\n" + r0 + "\n" + Record(Bytes(0x20, 16), 0x0020) + "\n", 3},
      {"data records out of order", kFirst + "\n" + r1 + "\n" + r0 + "\n", 3},
      {"a short record at another address", kFirst + "\n" + r0 + "\n" + Record({1}, 0x0011) + "\n", 3},
      {"data after a second address record",
       kFirst + "\n" + r0 + "\n" + Record({0x00, 0x01}, 0, 4) + "\n" + r1 + "\n" + kEof + "\n", 4},
      {"data after the end record", kFirst + "\n" + r0 + "\n" + kEof + "\n" + r1 + "\n", 4},
      {"the end record and no data before Ctrl-Z", kFirst + "\n" + kEof + "\n\x1A" + r0 + "\n", 2},
  };
  for (const Case& c : cases) {
    HexImage image = Parse(c.text);
    EXPECT_EQ(image.check, HexCheck::kIncomplete) << c.name;
    EXPECT_EQ(image.badLine, c.line) << c.name;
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
      {"Ctrl-Z in the first line", ":0200000400\x1A" "00FA\n" + r0, false, HexCheck::kBadFirstLine, 1},
      {"wrong checksum", kFirst + "\n" + r0 + "\n" + badSum + "\n", false, HexCheck::kCorrupt, 3},
      {"non-hex character", kFirst + "\n" + nonHex + "\n", false, HexCheck::kCorrupt, 2},
      {"count does not match the length", kFirst + "\n:10000000" + std::string(30, '0') + "F0\n", false, HexCheck::kCorrupt, 2},
      {"no colon", kFirst + "\n" + r0.substr(1) + "0\n", false, HexCheck::kCorrupt, 2},
      {"short garbage", kFirst + "\nxyz\n", false, HexCheck::kCorrupt, 2},
      {"damaged end record", kFirst + "\n" + r0 + "\n:00000001FE\n", false, HexCheck::kCorrupt, 3},
      {"a record cut by Ctrl-Z", kFirst + "\n" + r0.substr(0, 20) + "\x1A" + r0.substr(20) + "\n", false,
       HexCheck::kCorrupt, 2},
      {"a damaged line after the end record", kFirst + "\n" + r0 + "\n" + kEof + "\n" + badSum + "\n", false,
       HexCheck::kCorrupt, 4},
  };
  for (const Case& c : cases) {
    HexImage image = Parse(c.text, c.wt32);
    EXPECT_EQ(image.check, c.check) << c.name;
    EXPECT_EQ(image.badLine, c.line) << c.name;
  }
}

TEST(HexImage, RefusesMoreDataThanTheChipHolds) {
  std::string text = kFirst + "\n";
  for (unsigned i = 0; i < 4; ++i) text += Record(Bytes(static_cast<uint8_t>(i), 16), i * 16) + "\n";
  EXPECT_EQ(Parse(text, false, 64).check, HexCheck::kOk);
  HexImage image = Parse(text, false, 48);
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
