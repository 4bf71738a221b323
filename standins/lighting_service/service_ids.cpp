#include "service_ids.h"

#include <cwchar>

namespace {
int hex_digit(wchar_t c) {
  if (c >= L'0' && c <= L'9') return c - L'0';
  if (c >= L'a' && c <= L'f') return c - L'a' + 10;
  if (c >= L'A' && c <= L'F') return c - L'A' + 10;
  return -1;
}

// Reads `digits` hex digits at text; false when one is not a digit.
bool read_hex(const wchar_t* text, int digits, unsigned long long& out) {
  out = 0;
  for (int i = 0; i < digits; ++i) {
    const int d = hex_digit(text[i]);
    if (d < 0) return false;
    out = out * 16 + unsigned(d);
  }
  return true;
}

service_ids parse_ids() {
  service_ids ids{};
  ids.valid = guid_from_text(kServiceClassText, ids.service_class) &&
              guid_from_text(kServiceInterfaceText, ids.service_interface);
  return ids;
}

const service_ids g_ids = parse_ids();
}  // namespace

bool guid_from_text(const wchar_t* text, GUID& out) {
  // Positions of the braces and dashes in the 38-character form.
  if (std::wcslen(text) != 38 || text[0] != L'{' || text[37] != L'}' || text[9] != L'-' ||
      text[14] != L'-' || text[19] != L'-' || text[24] != L'-')
    return false;
  unsigned long long v = 0;
  GUID g{};
  if (!read_hex(text + 1, 8, v)) return false;
  g.Data1 = static_cast<unsigned long>(v);
  if (!read_hex(text + 10, 4, v)) return false;
  g.Data2 = static_cast<unsigned short>(v);
  if (!read_hex(text + 15, 4, v)) return false;
  g.Data3 = static_cast<unsigned short>(v);
  // Data4: two bytes before the last dash, six after it.
  static const int kByteAt[8] = {20, 22, 25, 27, 29, 31, 33, 35};
  for (int i = 0; i < 8; ++i) {
    if (!read_hex(text + kByteAt[i], 2, v)) return false;
    g.Data4[i] = static_cast<unsigned char>(v);
  }
  out = g;
  return true;
}

const service_ids& standin_ids() { return g_ids; }
