/*
 * Compares the four-digit vendor and product ids at fixed offsets of a device path with the normal
 * and bootloader ids; both flags can be true at once when the two pairs are equal.
 */
#include "usb_path.h"

#include <cwchar>
#include <string>

namespace {
constexpr size_t kVidAt = 12;
constexpr size_t kPidAt = 21;
constexpr size_t kDigits = 4;

std::wstring IdText(int id) {
  wchar_t text[16];
  // Uppercase with leading zeros, so 0x1209 becomes "1209" and 0xB becomes "000B".
  std::swprintf(text, 16, L"%04X", id);
  return text;
}
}  // namespace

UsbPathMatch MatchUsbPath(const wchar_t* path, size_t maxChars, int vid, int pid, int vidBoot, int pidBoot) {
  UsbPathMatch match;
  if (!path) return match;
  size_t length = 0;
  while (length < maxChars && path[length]) ++length;
  // At least 25 characters are needed to reach the end of the product id digits.
  if (length < kPidAt + kDigits) return match;
  std::wstring text(path, length);
  std::wstring vidSeen = text.substr(kVidAt, kDigits);
  std::wstring pidSeen = text.substr(kPidAt, kDigits);
  match.normal = vidSeen == IdText(vid) && pidSeen == IdText(pid);
  match.bootloader = vidSeen == IdText(vidBoot) && pidSeen == IdText(pidBoot);
  return match;
}
