// The firmware image of an Intel HEX file as the NXP transfer reads it: the first line
// must be the extended linear address record for 0x0000 (for the "WT32" chip also the one
// for 0x1000); then every record of exactly 16 data bytes (43 characters) adds its data,
// and the first line of any other length adds its data, if any, and ends the image.
// Record types are not examined for the image: the data lies in file order from offset 0.
// The text ends at its first Ctrl-Z, as a text-mode read ends it.
//
// Every line the image is taken from must be a well-formed record with a matching
// checksum, and the image must hold all of the file's data, so that a file is refused
// before the device is touched rather than written in part: each data record lies where
// the image has reached (its address is the first data address plus the bytes before it),
// there is data, and no data record follows the line that ends the image.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr size_t kHexImageBytes = 100000;

enum class HexCheck {
  kOk,
  kBadFirstLine,  // not the expected address record
  kCorrupt,       // a line that is not a record, a non-hex character or a wrong checksum
  kTooLarge,      // more data than the image may hold
  kIncomplete,    // data the image would not hold in its place, or no data at all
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
