/*
 * Tests the Intel HEX parser and the NXP report helpers. Helpers write records with valid
 * checksums and whole files the way two toolchain styles lay them out. ParseHexImage must turn a
 * file into a fixed-size, zero-padded image only when the data runs without a break from its first
 * address. Otherwise it returns a check kind and the number of the line it stopped at, counted
 * from 1. The NXP part checks the per-chip settings, the stamping of two ids and a marker into an
 * image, the write, clear and restart reports, and the progress values.
 */
#include "transfer/hex_image.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "transfer/nxp_report.h"

namespace {

// A record of these bytes with its checksum; type 0 is a data record.
std::string Record(const std::vector<uint8_t>& data, unsigned address = 0, unsigned type = 0) {
  // The head is a colon plus 8 hex digits (count, 16-bit address, type), which fits in 16 chars
  // with the terminator.
  char head[16];
  std::snprintf(head, sizeof head, ":%02X%04X%02X", static_cast<unsigned>(data.size()), address, type);
  std::string line = head;
  // The checksum adds the count, both address bytes, the type and every data byte; for kEof that
  // sum is 1, so the check byte is 0x100 - 1 = 0xFF.
  unsigned sum = static_cast<unsigned>(data.size()) + (address >> 8) + (address & 0xFF) + type;
  for (uint8_t b : data) {
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02X", b);
    line += hex;
    sum += b;
  }
  char check[3];
  // The outer mask turns 0x100 into 0x00 when the low byte of the sum is already zero, so the
  // check stays two digits.
  std::snprintf(check, sizeof check, "%02X", (0x100 - (sum & 0xFF)) & 0xFF);
  return line + check;
}

std::vector<uint8_t> Bytes(uint8_t from, size_t count) {
  std::vector<uint8_t> bytes(count);
  // The bytes count up from 'from' and wrap past 0xFF, so Bytes(0x10, 16) is the second 16 bytes
  // of Bytes(0, 48).
  for (size_t i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>(from + i);
  return bytes;
}

// Bytes without a period, so that data taken from the wrong place shows.
std::vector<uint8_t> Noise(size_t count) {
  std::vector<uint8_t> bytes(count);
  // A fixed seed makes every run produce the same bytes, so failures reproduce.
  uint32_t state = 0x2545F491;
  for (uint8_t& b : bytes) {
    state = state * 1664525u + 1013904223u;
    // The top byte of each linear congruential step is used, because the low bits of a
    // power-of-two-modulus generator repeat with short periods.
    b = static_cast<uint8_t>(state >> 24);
  }
  return bytes;
}

// a is taken by value, so the caller's vector is left as it was and the joined copy is returned.
std::vector<uint8_t> Join(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// kFirst is a type 04 record with upper address 0x0000, the only first line accepted for a
// non-WT32 image; kEof is the end record, whose check byte is 0xFF.
const std::string kFirst = ":020000040000FA";
const std::string kEof = ":00000001FF";

// A file as HEX writers write one, with CR LF line ends: the upper address first, 16-byte
// data records from the start address (the last one shorter), a new upper address at each
// 64 KB, the entry address, the end-of-file record. GNU objcopy writes an image below 1 MB
// with extended segment address records (02) and a type 03 entry, and no address record
// before its first data (the one the updater asks for is put there); other toolchains use
// extended linear address records (04) throughout and a type 05 entry.
enum class Writer { kObjcopy, kLinear };

std::string WriterFile(const std::vector<uint8_t>& data, Writer writer, uint32_t start = 0, uint32_t entry = 0xD5) {
  // Segment records are used only for the objcopy style below 1 MB; the WT32 image at 0x10000000
  // gets linear records even in the objcopy style.
  bool segments = writer == Writer::kObjcopy && start < 0x100000;
  auto upperRecord = [segments](uint32_t address) {
    // A segment record holds address/16 as a 16-bit value; at a 64 KB boundary its high byte is
    // address >> 12 and its low byte is 0, so 0x10000 gives 10 00, which is the record checked
    // below.
    if (segments) return Record({static_cast<uint8_t>(address >> 12), 0}, 0, 2);
    return Record({static_cast<uint8_t>(address >> 24), static_cast<uint8_t>(address >> 16)}, 0, 4);
  };
  // The first line is always a type 04 record with the start's upper 16 bits: for start 0 it is
  // kFirst, and for 0x10000000 it is the WT32 first line.
  std::string text = Record({static_cast<uint8_t>(start >> 24), static_cast<uint8_t>(start >> 16)}, 0, 4) + "\r\n";
  for (size_t at = 0; at < data.size(); at += 16) {
    uint32_t address = start + static_cast<uint32_t>(at);
    // A new upper record goes in only when a record starts exactly on a 64 KB boundary and is not
    // the first; that holds only for a 16-aligned start, as every caller uses.
    if (at > 0 && address % 0x10000 == 0) text += upperRecord(address) + "\r\n";
    // The last chunk is cut at the end of the data, so 9003 bytes end in an 11-byte record.
    std::vector<uint8_t> chunk(data.begin() + at, data.begin() + std::min(at + 16, data.size()));
    text += Record(chunk, address & 0xFFFF) + "\r\n";
  }
  std::vector<uint8_t> entryBytes = {static_cast<uint8_t>(entry >> 24), static_cast<uint8_t>(entry >> 16),
                                     static_cast<uint8_t>(entry >> 8), static_cast<uint8_t>(entry)};
  // An entry that fits in 20 bits becomes a type 03 CS:IP pair: CS is (entry & 0xF0000) >> 4,
  // written as a high byte and a 0, and IP is the low 16 bits. Entry 0xD5 gives 00 00 00 D5; a
  // larger entry falls through to a big-endian type 05.
  if (writer == Writer::kObjcopy && entry <= 0xFFFFF) {
    entryBytes = {static_cast<uint8_t>((entry & 0xF0000) >> 12), 0, static_cast<uint8_t>(entry >> 8),
                  static_cast<uint8_t>(entry)};
    text += Record(entryBytes, 0, 3) + "\r\n";
  } else {
    text += Record(entryBytes, 0, 5) + "\r\n";
  }
  // Every line, the end record included, ends in CR LF.
  return text + kEof + "\r\n";
}

// Only the exact upper-case text is accepted on the first line: a trailing space, lower-case
// digits or an empty line are refused, although data records accept lower case. The 0x1000 upper
// address is accepted only for the WT32.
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
  // The text's bytes are handed over as a raw buffer; limit is the largest image accepted, the
  // full capacity by default.
  return ParseHexImage(reinterpret_cast<const uint8_t*>(text.data()), text.size(), wt32, limit);
}

struct ImageCase {
  const char* name;
  std::string text;
  std::vector<uint8_t> image;
  bool wt32;
};

// The image is the data and nothing else, zeros after it.
void ExpectImages(const std::vector<ImageCase>& cases) {
  for (const ImageCase& c : cases) {
    HexImage image = Parse(c.text, c.wt32);
    ASSERT_EQ(image.check, HexCheck::kOk) << c.name << " line " << image.badLine;
    EXPECT_EQ(image.length, c.image.size()) << c.name;
    EXPECT_TRUE(std::equal(c.image.begin(), c.image.end(), image.bytes.begin())) << c.name;
    // The buffer is always the full capacity, whatever the data length; length alone says how much
    // of it came from the file.
    EXPECT_EQ(image.bytes.size(), kHexImageBytes);
    for (size_t i = c.image.size(); i < std::min(c.image.size() + 64, kHexImageBytes); ++i) {
      ASSERT_EQ(image.bytes[i], 0) << c.name << " byte " << i;
    }
  }
}

// Files as writers end them: the entry address before the end record adds nothing, after
// whole records as after a short one; an image past 64 KB goes on after the address record
// that continues it.
TEST(HexImage, ReadsFilesAsWritersWriteThem) {
  // 9008 is 563 whole records, 9003 ends in an 11-byte record, and 80000 runs past 0x10000, so the
  // third group of cases needs an upper-address record.
  std::vector<uint8_t> whole = Noise(9008), shortEnd = Noise(9003), large = Noise(80000);
  ExpectImages({
      {"objcopy, whole records, type 03 entry", WriterFile(whole, Writer::kObjcopy), whole, false},
      {"objcopy, a short last record, type 03 entry", WriterFile(shortEnd, Writer::kObjcopy), shortEnd, false},
      {"linear, whole records, type 05 entry", WriterFile(whole, Writer::kLinear), whole, false},
      {"linear, a short last record, type 05 entry", WriterFile(shortEnd, Writer::kLinear), shortEnd, false},
      {"objcopy past 64 KB: an extended segment address record", WriterFile(large, Writer::kObjcopy), large, false},
      {"linear past 64 KB: an extended linear address record", WriterFile(large, Writer::kLinear), large, false},
      {"objcopy at 0x10000000 for the WT32, past 64 KB",
       WriterFile(large, Writer::kObjcopy, 0x10000000, 0x100000D5), large, true},
  });
  // The writers' lines as GNU objcopy writes them.
  std::string objcopy = WriterFile(large, Writer::kObjcopy);
  EXPECT_NE(objcopy.find("\r\n:020000021000EC\r\n"), std::string::npos);
  // The type 03 entry for 0xD5 must sit right before the end record, with check byte 0x24.
  EXPECT_NE(objcopy.find("\r\n:04000003000000D524\r\n:00000001FF\r\n"), std::string::npos);
  EXPECT_NE(WriterFile(large, Writer::kLinear).find("\r\n:020000040001F9\r\n"), std::string::npos);
}

// Files read whole: 16-byte records from the first address on, at most one shorter data
// record, then records without data. Their image is the data in file order from offset 0.
TEST(HexImage, TakesTheDataRecordsInFileOrder) {
  // r0, r1 and r2 are contiguous records at 0x00, 0x10 and 0x20 holding bytes 0 to 47.
  std::string r0 = Record(Bytes(0x00, 16), 0x0000), r1 = Record(Bytes(0x10, 16), 0x0010), r2 = Record(Bytes(0x20, 16), 0x0020);
  // A type 05 entry record; in these cases it adds no bytes wherever it sits.
  std::string start = Record({0x00, 0x00, 0x01, 0x01}, 0, 5);
  // Among these cases, data that starts at 0x8000 still lands at offset 0, and a Ctrl-Z (0x1A)
  // after the end record stops reading, so even a line of garbage after it is never seen.
  ExpectImages({
      {"short last record, then the end record",
       kFirst + "\n" + r0 + "\n" + r1 + "\n" + r2 + "\n" + Record({1, 2, 3, 4}, 0x30) + "\n" + kEof + "\n",
       Join(Bytes(0, 48), {1, 2, 3, 4}), false},
      {"end record adds nothing", kFirst + "\r\n" + r0 + "\r\n" + kEof + "\r\n", Bytes(0, 16), false},
      {"a start address record after the short record",
       kFirst + "\n" + r0 + "\n" + Record({9}, 0x10) + "\n" + start + "\n" + kEof + "\n", Join(Bytes(0, 16), {9}), false},
      {"a start address record between data records", kFirst + "\n" + r0 + "\n" + start + "\n" + r1 + "\n" + kEof,
       Bytes(0, 32), false},
      {"blank lines after the end record", kFirst + "\n" + r0 + "\n" + kEof + "\n\n\r\n", Bytes(0, 16), false},
      {"a blank line, then only the end record", kFirst + "\n" + r0 + "\n\n" + kEof + "\n", Bytes(0, 16), false},
      {"an address record with no data after it adds nothing",
       kFirst + "\n" + r0 + "\n" + Record({0x00, 0x01}, 0, 4) + "\n" + kEof + "\n", Bytes(0, 16), false},
      {"an address record that jumps, with only the entry and end records after it",
       kFirst + "\n" + r0 + "\n" + Record({0x12, 0x34}, 0, 4) + "\n" + start + "\n" + kEof + "\n", Bytes(0, 16), false},
      {"an address record that repeats the upper address",
       kFirst + "\n" + r0 + "\n" + kFirst + "\n" + r1 + "\n" + kEof + "\n", Bytes(0, 32), false},
      {"the first data address is where the image starts",
       kFirst + "\n" + Record(Bytes(0x40, 16), 0x8000) + "\n" + Record(Bytes(0x50, 16), 0x8010) + "\n" + kEof,
       Bytes(0x40, 32), false},
      {"lower-case digits", kFirst + "\n" + ":02000000abcd86\n" + kEof, {0xAB, 0xCD}, false},
      {"Ctrl-Z after the end record", kFirst + "\r\n" + r0 + "\r\n" + r1 + "\r\n" + kEof + "\r\n\x1A", Bytes(0, 32), false},
      {"nothing after Ctrl-Z is read", kFirst + "\n" + r0 + "\n" + kEof + "\n\x1A" + r1 + "\nxyz\n", Bytes(0, 16), false},
  });
}

// Files whose image would not be exactly their data are refused, not written in part.
TEST(HexImage, RefusesFilesWhoseImageWouldNotBeTheirData) {
  std::string r0 = Record(Bytes(0x00, 16), 0x0000), r1 = Record(Bytes(0x10, 16), 0x0010);
  std::string r2 = Record(Bytes(0x20, 16), 0x0020);
  // A 4-byte record at 0x20 that closes the data; any data record after it is refused.
  std::string tail = Record({1, 2, 3, 4}, 0x20);
  // 64 KB of whole records, then an address record and the next data record at its 0x0000.
  std::string full64k = kFirst + "\n";
  for (unsigned at = 0; at < 0x10000; at += 16) full64k += Record(Bytes(static_cast<uint8_t>(at >> 4), 16), at) + "\n";
  // The address record is followed by one data record at its 0x0000 and the end record, so only
  // the address record decides whether the image continues.
  auto after64k = [&](const std::string& address) { return full64k + address + "\n" + Record(Bytes(0, 16), 0) + "\n" + kEof; };
  // A copy of a 9,000-byte image that stopped after its first 4,096 bytes, at a line end.
  std::vector<uint8_t> firmware = Noise(9000);
  std::string cut = WriterFile(firmware, Writer::kObjcopy);
  // The cut is placed at the start of the record that holds bytes 4096 to 4111, so the kept text
  // ends at a line end.
  cut.resize(cut.find(Record(std::vector<uint8_t>(firmware.begin() + 4096, firmware.begin() + 4112), 4096)));
  struct Case {
    const char* name;
    std::string text;
    size_t line;
  } cases[] = {
      {"a copy cut at a line end, without its end record", cut, 258},
      {"whole records without an end record", kFirst + "\n" + r0 + "\n" + r1, 4},
      {"Ctrl-Z before an end record", kFirst + "\r\n" + r0 + "\r\n" + r1 + "\r\n\x1A" + kEof + "\r\n", 4},
      {"two sections, each ending in a short record",
       kFirst + "\n" + r0 + "\n" + r1 + "\n" + tail + "\n" + Record(Bytes(0x40, 16), 0x24) + "\n" +
           Record({5, 6}, 0x34) + "\n" + kEof + "\n",
       5},
      {"a blank line between data records", kFirst + "\n" + r0 + "\n" + r1 + "\n\n" + r2 + "\n" + kEof + "\n", 5},
      {"only the end record", kFirst + "\n" + kEof + "\n", 3},
      {"only the first line", kFirst + "\n", 2},
      {"a gap between data records", kFirst + "\n" + r0 + "\n" + Record(Bytes(0x20, 16), 0x0020) + "\n", 3},
      {"data records out of order", kFirst + "\n" + r1 + "\n" + r0 + "\n", 3},
      {"a short record at another address", kFirst + "\n" + r0 + "\n" + Record({1}, 0x0011) + "\n", 3},
      {"data after an address record that jumps",
       kFirst + "\n" + r0 + "\n" + Record({0x00, 0x01}, 0, 4) + "\n" + r1 + "\n" + kEof + "\n", 4},
      {"past 64 KB without an address record", full64k + Record(Bytes(0, 16), 0) + "\n" + kEof, 4098},
      {"past 64 KB after a linear address record that leaves a gap", after64k(Record({0x00, 0x02}, 0, 4)), 4099},
      {"past 64 KB after a linear address record that goes back", after64k(kFirst), 4099},
      {"past 64 KB after a segment address record that jumps", after64k(Record({0x20, 0x00}, 0, 2)), 4099},
      {"data after the end record", kFirst + "\n" + r0 + "\n" + kEof + "\n" + r1 + "\n", 4},
      {"the end record and no data before Ctrl-Z", kFirst + "\n" + kEof + "\n\x1A" + r0 + "\n", 3},
  };
  for (const Case& c : cases) {
    HexImage image = Parse(c.text);
    // Every case here is kIncomplete, not kCorrupt; each line is well formed and only the order or
    // the ending is wrong.
    EXPECT_EQ(image.check, HexCheck::kIncomplete) << c.name;
    EXPECT_EQ(image.badLine, c.line) << c.name;
  }
  // The same 64 KB followed by the address record that continues it is taken whole.
  EXPECT_EQ(Parse(after64k(Record({0x00, 0x01}, 0, 4))).check, HexCheck::kOk);
  EXPECT_EQ(Parse(after64k(Record({0x10, 0x00}, 0, 2))).check, HexCheck::kOk);
}

TEST(HexImage, RefusesDamagedFilesBeforeAnythingIsSent) {
  std::string r0 = Record(Bytes(0, 16));
  std::string badSum = r0;
  // The last hex digit is swapped between '0' and '1', so the check byte is wrong while the length
  // stays the same.
  badSum.back() = badSum.back() == '0' ? '1' : '0';
  std::string nonHex = r0;
  // Index 12 falls among the data digits, after the colon and the 8 head digits.
  nonHex[12] = 'G';
  auto withRecord = [&](const std::string& record) { return kFirst + "\n" + r0 + "\n" + record + "\n" + kEof + "\n"; };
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
      {"an end record with 16 bytes", withRecord(Record(Bytes(0x10, 16), 0x10, 1)), false, HexCheck::kCorrupt, 3},
      {"an end record with 1 byte", withRecord(Record({0}, 0, 1)), false, HexCheck::kCorrupt, 3},
      {"a segment address record of 1 byte", withRecord(Record({0x10}, 0, 2)), false, HexCheck::kCorrupt, 3},
      {"a segment address record of 4 bytes", withRecord(Record({0, 0, 0, 0}, 0, 2)), false, HexCheck::kCorrupt, 3},
      {"a type 03 record of 2 bytes", withRecord(Record({0, 0xD5}, 0, 3)), false, HexCheck::kCorrupt, 3},
      {"a linear address record of 4 bytes", withRecord(Record({0, 0, 0, 1}, 0, 4)), false, HexCheck::kCorrupt, 3},
      {"a linear address record of 0 bytes", withRecord(Record({}, 0, 4)), false, HexCheck::kCorrupt, 3},
      {"a type 05 record of 16 bytes", withRecord(Record(Bytes(0x10, 16), 0x10, 5)), false, HexCheck::kCorrupt, 3},
      {"an unknown record type", withRecord(Record({1, 2, 3, 4}, 0x10, 6)), false, HexCheck::kCorrupt, 3},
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
  text += kEof + "\n";
  EXPECT_EQ(Parse(text, false, 64).check, HexCheck::kOk);
  HexImage image = Parse(text, false, 48);
  EXPECT_EQ(image.check, HexCheck::kTooLarge);
  EXPECT_EQ(image.badLine, 5u);
}

// In each case end is blocks * 256, as in 0x60 * 0x100 = 0x6000. A lower-case or empty name gets
// the 0xE0-block default, and the WT32 matches that default except for a 30 ms write delay.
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
  // For this chip the 8 bytes before end (0x7000) must be the two values big-endian, two zeros and
  // 55 AA; the bytes on either side keep the 0x11 fill.
  StampNxpImage(NxpChipFor(L"11U35_28K"), 0x1234, 0xABCD, image.data());
  EXPECT_EQ((std::vector<uint8_t>(image.begin() + 0x6FF8, image.begin() + 0x7000)),
            (std::vector<uint8_t>{0x12, 0x34, 0xAB, 0xCD, 0x00, 0x00, 0x55, 0xAA}));
  EXPECT_EQ(image[0x6FF7], 0x11);
  EXPECT_EQ(image[0x7000], 0x11);
  // 11U14 stamps only the two values, four bytes at end - 8 (0x5FF8), and leaves the four after
  // them unchanged.
  StampNxpImage(NxpChipFor(L"11U14"), 0x1209, 0x000A, image.data());
  EXPECT_EQ((std::vector<uint8_t>(image.begin() + 0x5FF8, image.begin() + 0x6000)),
            (std::vector<uint8_t>{0x12, 0x09, 0x00, 0x0A, 0x11, 0x11, 0x11, 0x11}));
}

TEST(NxpReport, ReportsAndProgress) {
  std::vector<uint8_t> image(kHexImageBytes);
  for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>(i / 256 + i);
  std::vector<uint8_t> report(kNxpReportBytes, 0xEE);
  BuildNxpWrite(NxpChipFor(L"11U36"), image.data(), 300, report.data());
  // With a wide index, block 300 is written big-endian in bytes 2 and 3 (01 2C), and its 256 image
  // bytes follow at offset 8.
  EXPECT_EQ((std::vector<uint8_t>(report.begin(), report.begin() + 8)), (std::vector<uint8_t>{0x07, 0x34, 0x01, 0x2C, 0, 0, 0, 0}));
  EXPECT_TRUE(std::equal(image.begin() + 300 * 256, image.begin() + 301 * 256, report.begin() + 8));
  BuildNxpWrite(NxpChipFor(L"11U14"), image.data(), 95, report.data());
  // Without a wide index the block goes in byte 2 alone: 95 is 0x5F, and byte 3 stays 0.
  EXPECT_EQ((std::vector<uint8_t>(report.begin(), report.begin() + 8)), (std::vector<uint8_t>{0x07, 0x34, 0x5F, 0, 0, 0, 0, 0}));
  // Byte 1 is not checked here; both builders must set byte 0 and zero everything from byte 2 on.
  for (auto build : {BuildNxpClear, BuildNxpRestart}) {
    std::fill(report.begin(), report.end(), 0xEE);
    build(report.data());
    EXPECT_EQ(report[0], 0x07);
    for (size_t i = 2; i < kNxpReportBytes; ++i) ASSERT_EQ(report[i], 0);
  }
  // The values fit 10 + 80*i/96, rounded down, with 96 the block count: 1 gives 10.8, so 10, and
  // the last block, 95, gives 89.17, so 89, not 90.
  const std::pair<uint32_t, int> progress[] = {{0, 10}, {1, 10}, {2, 11}, {3, 12}, {95, 89}};
  for (auto [i, p] : progress) EXPECT_EQ(NxpProgress(i, 96), p) << i;
}

}  // namespace
