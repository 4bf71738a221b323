// The XML reader's own lenient UTF-8 rules (overlong forms and surrogate values pass), and a
// strict check for the one decision that must not take a Latin-1 text for UTF-8.
#pragma once

#include <cstdint>

// Decodes one sequence at `cursor` and moves past it; -1 for a bad sequence (the cursor then
// stays on the byte that broke it, or at `end`).
int XmlDecodeUtf8Char(const unsigned char*& cursor, const unsigned char* end);

// Appends the bytes of one code point at buffer + count (nothing is written when buffer is
// null) and adds their number to count.
void XmlEncodeUtf8Char(uint32_t codePoint, unsigned char* buffer, int& count);

// True when every byte from 0x80 on starts a sequence that XmlDecodeUtf8Char accepts.
bool XmlIsUtf8(const unsigned char* bytes, const unsigned char* end);

// True when the bytes are well-formed UTF-8: every continuation byte is 10xxxxxx, and no
// sequence is overlong, a surrogate value or above U+10FFFF.
bool XmlIsStrictUtf8(const unsigned char* bytes, const unsigned char* end);
