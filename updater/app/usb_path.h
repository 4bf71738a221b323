// Reads the vendor and product id digits of a USB device interface path as the system
// announces arrivals and removals ("\\?\USB#VID_1209&PID_000B#..."): the vendor id at
// characters 12..15 and the product id at 21..24, compared exactly with the configured ids
// written "%04X".
#pragma once

#include <cstddef>

struct UsbPathMatch {
  bool normal = false;      // the normal-mode vendor and product id
  bool bootloader = false;  // the bootloader vendor and product id
};

// path holds at most maxChars characters; it ends earlier at a NUL. A path too short for
// the product id digits matches nothing.
UsbPathMatch MatchUsbPath(const wchar_t* path, size_t maxChars, int vid, int pid, int vidBoot, int pidBoot);
