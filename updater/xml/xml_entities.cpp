#include "xml_entities.h"

#include "xml_tables.h"

namespace {

constexpr int kMaxName = 9;

int Digit(XmlChar c, int base) {
  int value = 36;
  if (c >= '0' && c <= '9') value = c - '0';
  if (c >= 'a' && c <= 'z') value = c - 'a' + 10;
  return value < base ? value : -1;
}

bool IsCSpace(XmlChar c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Reads a number the way wcstol does: leading blanks, a sign, "0x" before hexadecimal digits,
// then digits up to the first unit that is not one.
long long ReadNumber(const XmlChar* text, int length, int base) {
  int i = 0;
  while (i < length && IsCSpace(text[i])) ++i;
  bool negative = false;
  if (i < length && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (base == 16 && i + 2 < length && text[i] == '0' && text[i + 1] == 'x' && Digit(text[i + 2], 16) >= 0) {
    i += 2;
  }
  long long value = 0;
  for (int d; i < length && (d = Digit(text[i], base)) >= 0; ++i) value = value * base + d;
  return negative ? -value : value;
}

bool IsScalarValue(long long value) {
  return value > 0 && value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF);
}

}  // namespace

int XmlEntityValue(const XmlChar* name, int length) {
  unsigned sum = 0;
  for (int i = 0; i < length; ++i) sum += name[i];
  // Bucket entries: one digit of name length, four digits of value, the name.
  for (const XmlChar* entry = kXmlEntityBuckets[sum % kXmlEntityBucketCount]; *entry != 0;) {
    const int nameLength = entry[0] - '0';
    const XmlChar* entryName = entry + 5;
    if (nameLength == length && XmlString::traits_type::compare(entryName, name, length) == 0) {
      int value = 0;
      for (int k = 1; k <= 4; ++k) value = value * 10 + (entry[k] - '0');
      return value;
    }
    entry = entryName + nameLength;
  }
  return 0;
}

XmlString XmlDecodeEntities(int length, const XmlChar* text) {
  XmlString result;
  result.reserve(length > 0 ? static_cast<size_t>(length) : 0);
  int i = 0;
  while (i < length) {
    if (text[i] != '&') {
      result += text[i++];
      continue;
    }
    XmlChar name[kMaxName];
    int nameLength = 0;
    bool ended = false;
    for (int j = i + 1; j < length; ++j) {  // never past the given units
      if (text[j] == ';') {
        ended = true;
        break;
      }
      if (text[j] >= 0x80 || nameLength == kMaxName) break;
      name[nameLength++] = XmlFoldCase(text[j]);
    }
    long long value = 0;
    if (ended && nameLength > 0 && name[0] == '#') {
      const bool hex = nameLength > 1 && name[1] == 'x';
      value = hex ? ReadNumber(name + 2, nameLength - 2, 16) : ReadNumber(name + 1, nameLength - 1, 10);
    } else if (ended) {
      value = XmlEntityValue(name, nameLength);
    }
    // A value that is no Unicode scalar value (0, negative, a surrogate, beyond U+10FFFF)
    // is not an entity, like an unknown name.
    if (!IsScalarValue(value)) {
      result += text[i++];
      continue;
    }
    if (value < 0x10000) {
      result += static_cast<XmlChar>(value);
    } else {
      result += static_cast<XmlChar>(0xD800 | (((value - 0x10000) >> 10) & 0x3FF));
      result += static_cast<XmlChar>(0xDC00 | (value & 0x3FF));
    }
    i += nameLength + 2;
  }
  return result;
}
