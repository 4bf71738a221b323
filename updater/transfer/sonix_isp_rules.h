// The SONiX ISP download's fixed rules, kept apart from the library binding so they can be
// tested as tables: the error texts by the library's code, the series that take their
// image from a memory buffer, the device mask, the configured checksum and the progress
// bar's share of the library's progress.
#pragma once

#include <cstdint>
#include <string>

// The text for a finished download's code: null for 0 (success), the library's message
// for 1..40, "Unknown ISP Error!!" for anything above, whatever its width.
const wchar_t* IspErrorText(uint32_t code);

// Series 9, 10, 11, 13, 14, 16, 17 and 18 take a binary or Intel HEX image from a buffer;
// all others take an SN8 file.
bool IsBufferLoadingSeries(int series);

// The mask that selects the first n devices: (1 << n) - 1, every bit from 32 devices on.
uint32_t IspDeviceMask(int count);

// FWCHECKSUM scanned as one hexadecimal number ("000A", "0x000A"); 0 (no test) when it is
// empty or has no leading hexadecimal number.
uint32_t ParseIspChecksum(const std::wstring& text);

// The bar shows 90 % of the library's progress, truncated.
int IspBarPosition(int libraryProgress);
