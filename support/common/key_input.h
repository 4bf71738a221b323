// Synthesised keyboard input. On Windows the events go to the system's input queue;
// the Linux stand-in appends them to a sink file that tests read.
#pragma once
#include <cstdint>

namespace support {
constexpr uint32_t kKeyExtended = 0x1;  // KEYEVENTF_EXTENDEDKEY
constexpr uint32_t kKeyUp = 0x2;        // KEYEVENTF_KEYUP

// One key event: virtual-key code, scan code 0, extra information 0. The outcome is not
// reported.
void SendKeyEvent(uint8_t virtual_key, uint32_t flags);

#ifndef _WIN32
// Environment variable naming the file that receives one line per key event:
// "<virtual key, hex> <flags> <monotonic time in microseconds>".
constexpr const char* kKeySinkVariable = "ORVEL_KEY_SINK";
#endif
}  // namespace support
