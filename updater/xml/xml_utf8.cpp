/*
 * Decodes and encodes single UTF-8 sequences and checks whole buffers, either with the lenient
 * decoder or with strict well-formedness rules. Both checks run through EverySequence. It uses
 * SkipAscii to pass over ASCII in 16- or 8-byte blocks, then hands each byte from 0x80 to a
 * callback that must move past its sequence.
 */
#include "xml_utf8.h"

#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

// Passes over whole groups of bytes below 0x80.
const unsigned char* SkipAscii(const unsigned char* bytes, const unsigned char* end) {
#ifdef __SSE2__
  // The movemask gathers the top bit of each of 16 unaligned bytes, so zero means all 16 are below
  // 0x80.
  while (end - bytes >= 16 &&
         _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes))) == 0) {
    bytes += 16;
  }
#endif
  while (end - bytes >= 8) {
    uint64_t group;
    // The memcpy reads eight unaligned bytes into one word, and the mask then tests the top bit of
    // each.
    std::memcpy(&group, bytes, sizeof group);
    if ((group & 0x8080808080808080ull) != 0) break;
    bytes += 8;
  }
  return bytes;
}

// Hands each sequence that starts at a byte from 0x80 to take, which moves past it or
// returns false for a bad one; ASCII is passed over in blocks.
template <typename Take>
bool EverySequence(const unsigned char* bytes, const unsigned char* end, Take take) {
  while ((bytes = SkipAscii(bytes, end)) < end) {
    // SkipAscii stops with fewer than 8 bytes left or at a group that has a high byte somewhere.
    // ASCII bytes before that point are stepped one at a time.
    if (*bytes < 0x80) {
      ++bytes;
    } else if (!take(bytes)) {
      return false;
    }
  }
  return true;
}

// The length of the well-formed sequence at bytes (lead byte from 0x80 on), 0 when there is
// none. The second byte's range rules out overlong forms, surrogates and values above
// U+10FFFF.
int StrictSequenceLength(const unsigned char* bytes, const unsigned char* end) {
  const unsigned lead = bytes[0];
  unsigned low = 0x80;
  unsigned high = 0xBF;
  int length;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // The length is checked before any trailing byte is read. For example, E0 80 80 (an overlong
  // U+0000) fails low 0xA0, ED A0 80 (U+D800) fails high 0x9F, and F4 90 80 80 (U+110000) fails
  // high 0x8F.
  if (end - bytes < length || bytes[1] < low || bytes[1] > high) return 0;
  for (int i = 2; i < length; ++i) {
    if ((bytes[i] & 0xC0) != 0x80) return 0;
  }
  return length;
}

}  // namespace

int XmlDecodeUtf8Char(const unsigned char*& cursor, const unsigned char* end) {
  const unsigned lead = *cursor++;
  if (lead < 0x80) return static_cast<int>(lead);
  int more;
  int value;
  // Bit tests on the lead pick the trailing count. For example, 0xE2 gives more 2 and value 2.
  // Leads from 0xF8 up are rejected.
  if ((lead & 0x20) == 0) {
    more = 1;
    value = lead & 0x1F;
  } else if ((lead & 0x10) == 0) {
    more = 2;
    value = lead & 0x0F;
  } else if ((lead & 0x08) == 0) {
    more = 3;
    value = lead & 0x07;
  } else {
    return -1;
  }
  for (; more > 0; --more) {
    // A trailing byte only needs its top bit set here.
    if (cursor == end || (*cursor & 0x80) == 0) return -1;
    value = (value << 6) | (*cursor++ & 0x3F);
  }
  return value;
}

void XmlEncodeUtf8Char(uint32_t codePoint, unsigned char* buffer, int& count) {
  unsigned char bytes[4];
  int n;
  // For example, U+00E9 takes the two-byte branch: 0xC0|3 and 0x80|0x29 give C3 A9.
  if (codePoint < 0x80) {
    bytes[0] = static_cast<unsigned char>(codePoint);
    n = 1;
  } else if (codePoint < 0x800) {
    bytes[0] = static_cast<unsigned char>(0xC0 | ((codePoint >> 6) & 0x1F));
    bytes[1] = static_cast<unsigned char>(0x80 | (codePoint & 0x3F));
    n = 2;
  } else if (codePoint <= 0xFFFF) {
    bytes[0] = static_cast<unsigned char>(0xE0 | ((codePoint >> 12) & 0x0F));
    bytes[1] = static_cast<unsigned char>(0x80 | ((codePoint >> 6) & 0x3F));
    bytes[2] = static_cast<unsigned char>(0x80 | (codePoint & 0x3F));
    n = 3;
  } else {
    bytes[0] = static_cast<unsigned char>(0xF0 | ((codePoint >> 18) & 0x07));
    bytes[1] = static_cast<unsigned char>(0x80 | ((codePoint >> 12) & 0x3F));
    bytes[2] = static_cast<unsigned char>(0x80 | ((codePoint >> 6) & 0x3F));
    bytes[3] = static_cast<unsigned char>(0x80 | (codePoint & 0x3F));
    n = 4;
  }
  // A null buffer lets a caller add up the needed size before writing.
  if (buffer != nullptr) {
    for (int i = 0; i < n; ++i) buffer[count + i] = bytes[i];
  }
  count += n;
}

bool XmlIsUtf8(const unsigned char* bytes, const unsigned char* end) {
  return EverySequence(bytes, end, [end](const unsigned char*& at) { return XmlDecodeUtf8Char(at, end) >= 0; });
}

bool XmlIsStrictUtf8(const unsigned char* bytes, const unsigned char* end) {
  return EverySequence(bytes, end, [end](const unsigned char*& at) {
    const int length = StrictSequenceLength(at, end);
    // On failure the length is 0, so the cursor does not move before false is returned.
    at += length;
    return length != 0;
  });
}
