// The firmware image of an Intel HEX file as the NXP transfer reads it: the first line
// must be the extended linear address record for 0x0000 (for the "WT32" chip also the one
// for 0x1000); then the data records (type 00) put their bytes into the image in file
// order from offset 0, wherever the first one lies. The text ends at its first Ctrl-Z, as
// a text-mode read ends it.
//
// The image is exactly the file's data, so that a file is refused before the device is
// touched rather than written in part or with bytes it does not hold:
// - every line is a well-formed record with a matching checksum, of a known type whose
//   byte count fits it (end of file 0, address records 2, start-address records 4);
// - the data lies in 16-byte records and at most one other, the last data record; a
//   blank line also ends the data;
// - each data record lies where the image has reached: its address, with the upper
//   address of the last extended segment (02) or linear (04) address record, is the first
//   data address plus the bytes before it, so an address record may continue the image
//   (past 64 KB) but never leave a gap, go back or jump;
// - start-address records (03, 05) add nothing;
// - there is data, and the end-of-file record shows that the file is whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr size_t kHexImageBytes = 100000;

enum class HexCheck {
  kOk,
  kBadFirstLine,  // not the expected address record
  kCorrupt,       // a line that is not a record of a known type, or a wrong checksum
  kTooLarge,      // more data than the image may hold
  kIncomplete,    // data the image would not hold in its place, no data, or no end record
};

struct HexImage {
  HexCheck check = HexCheck::kOk;
  std::vector<uint8_t> bytes;  // kHexImageBytes, zero beyond the data
  size_t length = 0;           // bytes taken from the file
  size_t badLine = 0;          // 1-based line that was refused
};

// The first line as read (line end removed) is accepted.
bool HexFirstLineAccepted(const std::string& line, bool wt32);

// Parses a whole file (lines end with LF or CR LF); the data may fill at most limit bytes.
HexImage ParseHexImage(const uint8_t* text, size_t size, bool wt32, size_t limit);
