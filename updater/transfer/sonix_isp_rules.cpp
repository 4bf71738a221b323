/*
 * Fixed mappings with no shared state, each turning one library or configuration value into what
 * the download uses: a code into its text, a series into its loading form, a count into a mask, a
 * checksum text into a number, a progress into a bar position.
 */
#include "sonix_isp_rules.h"

#include <cwchar>
#include <cwctype>

namespace {
const wchar_t* const kErrorTexts[] = {
    nullptr,
    L"Wrong Password Format!!",
    L"Wrong Vendor ID!!",
    L"Wrong Product ID!!",
    L"Wrong Chip Name!!",
    L"Load SN8 File Failed!! Please Check the File.",
    L"Check SN8 File, Not a valid SN8 file!!",
    L"Can't Find USB HID Device!!",
    L"Check if connected device is SONiX ISP, Return User Mode Failed!!",
    L"Check if connected device is SONiX ISP, SN8 File is not for the attached device!!",
    L"Get the firmware version and compare it : Protocol Handshake Error!!",
    L"Firmware Version is not for this chip!!",
    L"Firmware Version in SN8 file does not match that of USB Device!",
    L"Dispatch the working function : This firmware version is not supported!!",
    L"Write down the password and verify if it is valid : Protocol Handshake Error!!",
    L"Check Code Option, X'tal setting in code option does not match!!",
    L"Set Encryption Algorithm : Protocol Handshake Error!!",
    L"Set Chip Erase Result : Protocol Handshake Error!!",
    L"Get Chip Erase Result : Chip Erase Failed!!",
    L"Get User Code CheckSum : Blank Check Failed!!",
    L"Enable Program : Program Failed!!",
    L"Write Data : Program Failed!!",
    L"Update Code Option : Program Failed!!",
    L"Update Code Option : Update Code Option failed!!",
    L"Update Code Option : Security bit is Enabled. Code Option can not be updated!!",
    L"Get User Code CheckSum Failed!!",
    L"Get User Code CheckSum : Data Verify Failed!!",
    L"Return User Mode : Protocol Handshake Error!!",
    L"Read Data Failed!!",
    L"Codeoption Erase Protocol Handshake Error!!",
    L"Chip Erase Protocol Handshake Error!!",
    L"Blank Check Failed!!",
    L"Program Codeoption Failed!!",
    L"Code Security Value Error!",
    L"Security = CS3, Unsupport  ISP Download !!",
    L"Get Code Option Fail!!",
    L"Protocol Handshake Error!!",
    L"Get Code Security Checksum Failed!!",
    L"Code Option Program Failed!!",
    L"Device security level has been changed, unsupport ISP Download !!",
    L"Code Option Data Verify Failed!!",
};
// 40, the highest code with a text: the entry count less one, since index 0 is success.
constexpr uint32_t kLastCode = sizeof kErrorTexts / sizeof kErrorTexts[0] - 1;
}  // namespace

const wchar_t* IspErrorText(uint32_t code) {
  // An unsigned compare, so every code past 40 takes the generic text and the table is never read
  // beyond its end.
  if (code > kLastCode) return L"Unknown ISP Error!!";
  return kErrorTexts[code];
}

bool IsBufferLoadingSeries(int series) {
  switch (series) {
    case 9:
    case 10:
    case 11:
    case 13:
    case 14:
    case 16:
    case 17:
    case 18:
      return true;
    default:
      return false;
  }
}

uint32_t IspDeviceMask(int count) {
  if (count <= 0) return 0;
  // 1u << 32 is undefined for 32 bits, so 32 or more devices saturate; for 3 devices the mask is
  // 0b111 = 7.
  if (count >= 32) return 0xFFFFFFFFu;
  return (1u << count) - 1;
}

uint32_t ParseIspChecksum(const std::wstring& text) {
  size_t at = 0;
  while (at < text.size() && std::iswspace(text[at])) ++at;
  // One sign is skipped; only '-' sets negative.
  bool negative = at < text.size() && (text[at] == L'-' || text[at] == L'+') && text[at++] == L'-';
  // 0x is skipped only before a hex digit, so "0x" alone scans its 0 and gives 0.
  if (at + 1 < text.size() && text[at] == L'0' && (text[at + 1] == L'x' || text[at + 1] == L'X') &&
      at + 2 < text.size() && std::iswxdigit(text[at + 2])) {
    at += 2;
  }
  if (at >= text.size() || !std::iswxdigit(text[at])) return 0;
  uint32_t value = 0;
  bool overflow = false;
  for (; at < text.size() && std::iswxdigit(text[at]); ++at) {
    // Only A-F or a-f get here; towlower folds the case.
    uint32_t digit = std::iswdigit(text[at]) ? text[at] - L'0' : (std::towlower(text[at]) - L'a' + 10);
    // Tested before the shift, which would drop the top nibble: "123456789" overflows on its ninth
    // digit.
    overflow = overflow || value > 0x0FFFFFFFu;
    value = value << 4 | digit;
  }
  if (overflow) value = 0xFFFFFFFFu;  // like the run-time library's scan: saturated
  // Negation wraps modulo 2^32: "-1" gives 0xFFFFFFFF.
  return negative ? 0u - value : value;
}

// 55 gives 495 / 10 = 49; 100 gives 90.
int IspBarPosition(int libraryProgress) { return libraryProgress * 9 / 10; }
