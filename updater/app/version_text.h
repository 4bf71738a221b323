// Version texts of the two version labels.
#pragma once

#include "../framework/wide_string.h"

// Rewrites text as its leading decimal number padded to four digits ("7" -> "0007",
// "1023" -> "1023", "12abc" -> "0012", "" -> "0", "-3" -> "000-3").
void PadVersionText(CString& text);

// The device's version value as the current-version label shows it: its hexadecimal
// digits read back as a decimal number (0x1023 -> "1023", 0x105 -> "0105").
CString DeviceVersionText(unsigned int version);
