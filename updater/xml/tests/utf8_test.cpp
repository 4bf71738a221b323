// The reader's lenient UTF-8 rules and its strict check.
#include <gtest/gtest.h>

#include <vector>

#include "xml_utf8.h"

namespace {

struct DecodeCase {
  std::vector<unsigned char> bytes;
  int value;
  int consumed;  // where the cursor stops
};

TEST(XmlUtf8, DecodesOneSequence) {
  const DecodeCase cases[] = {
      {{0x41}, 0x41, 1},
      {{0xE2, 0x82, 0xAC}, 0x20AC, 3},
      {{0xF0, 0x9F, 0x98, 0x80}, 0x1F600, 4},
      {{0xC3}, -1, 1},
      {{0xF8, 0x80}, -1, 1},
      {{0xC3, 0x41}, -1, 1},
      {{0xC0, 0x80}, 0, 2},             // overlong forms pass
      {{0xED, 0xA0, 0x80}, 0xD800, 3},  // so do surrogate values
      {{0x80, 0x80}, 0, 2},             // a continuation byte leads by the same bit rules
      {{0xE2, 0xC2, 0x82}, 0x2082, 3},  // only the top bit of a further byte is tested
  };
  for (const DecodeCase& c : cases) {
    const unsigned char* cursor = c.bytes.data();
    EXPECT_EQ(XmlDecodeUtf8Char(cursor, c.bytes.data() + c.bytes.size()), c.value);
    EXPECT_EQ(cursor - c.bytes.data(), c.consumed);
  }
}

TEST(XmlUtf8, EncodesAndCounts) {
  const std::pair<uint32_t, std::vector<unsigned char>> cases[] = {
      {0x41, {0x41}}, {0xE9, {0xC3, 0xA9}}, {0x20AC, {0xE2, 0x82, 0xAC}},
      {0xFFFF, {0xEF, 0xBF, 0xBF}}, {0x10000, {0xF0, 0x90, 0x80, 0x80}},
  };
  for (const auto& [cp, bytes] : cases) {
    unsigned char buffer[8] = {0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA};
    int count = 2;
    XmlEncodeUtf8Char(cp, buffer, count);
    EXPECT_EQ(count, 2 + static_cast<int>(bytes.size()));
    EXPECT_EQ(std::vector<unsigned char>(buffer + 2, buffer + count), bytes);
    EXPECT_EQ(buffer[count], 0xAA);
    int counted = 0;
    XmlEncodeUtf8Char(cp, nullptr, counted);
    EXPECT_EQ(counted, static_cast<int>(bytes.size()));
  }
}

TEST(XmlUtf8, CheckOfAWholeText) {
  const std::pair<std::string, bool> cases[] = {
      {"plain", true}, {"caf\xC3\xA9", true}, {"\xFFz", false}, {"ab\xC3", false}, {"", true},
  };
  for (const auto& [text, utf8] : cases) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    EXPECT_EQ(XmlIsUtf8(bytes, bytes + text.size()), utf8) << text;
  }
}

// The strict check against the lenient one: the 1252 names that the lenient check takes for
// UTF-8, well-formed sequences at the edges of each length, and every form the strict check
// refuses.
TEST(XmlUtf8, StrictCheckRefusesWhatIsNotWellFormed) {
  struct Case {
    const char* name;
    std::string text;
    bool lenient;
    bool strict;
  };
  const Case cases[] = {
      {"1252 name of two", "\xC4\xD6.bmp", true, false},
      {"1252 name of three", "b\xE4\xF6\xFC.bmp", true, false},
      {"1252 name of one", "b\xE4se.bmp", false, false},
      {"ASCII", "base.bmp", true, true},
      {"empty", "", true, true},
      {"2 bytes, U+0080", "\xC2\x80", true, true},
      {"2 bytes, U+00E4", "b\xC3\xA4se.bmp", true, true},
      {"2 bytes, U+07FF", "\xDF\xBF", true, true},
      {"3 bytes, U+0800", "\xE0\xA0\x80", true, true},
      {"3 bytes, U+20AC", "\xE2\x82\xAC", true, true},
      {"3 bytes, U+D7FF", "\xED\x9F\xBF", true, true},
      {"3 bytes, U+E000", "\xEE\x80\x80", true, true},
      {"3 bytes, U+FFFF", "\xEF\xBF\xBF", true, true},
      {"4 bytes, U+10000", "\xF0\x90\x80\x80", true, true},
      {"4 bytes, U+1F600", "\xF0\x9F\x98\x80", true, true},
      {"4 bytes, U+10FFFF", "\xF4\x8F\xBF\xBF", true, true},
      {"mixed lengths between ASCII", "a\xC3\xA9" "b\xE2\x82\xAC" "c\xF0\x9F\x98\x80" "d", true, true},
      {"overlong 2 bytes, NUL", "\xC0\x80", true, false},
      {"overlong 2 bytes, U+007F", "\xC1\xBF", true, false},
      {"overlong 3 bytes, U+0000", "\xE0\x80\x80", true, false},
      {"overlong 3 bytes, U+07FF", "\xE0\x9F\xBF", true, false},
      {"overlong 4 bytes, U+0000", "\xF0\x80\x80\x80", true, false},
      {"overlong 4 bytes, U+FFFF", "\xF0\x8F\xBF\xBF", true, false},
      {"surrogate U+D800", "\xED\xA0\x80", true, false},
      {"surrogate U+DFFF", "\xED\xBF\xBF", true, false},
      {"above U+10FFFF, F4 lead", "\xF4\x90\x80\x80", true, false},
      {"above U+10FFFF, F5 lead", "\xF5\x80\x80\x80", true, false},
      {"above U+10FFFF, F7 lead", "\xF7\xBF\xBF\xBF", true, false},
      {"5-byte lead", "\xF8\x88\x80\x80\x80", false, false},
      {"continuation byte 11xxxxxx", "\xE2\xC2\x82", true, false},
      {"last continuation byte 11xxxxxx", "\xF0\x9F\x98\xC0", true, false},
      {"lone continuation bytes", "\x80\x80", true, false},
      {"truncated 2 bytes", "ab\xC3", false, false},
      {"truncated 3 bytes", "ab\xE2\x82", false, false},
      {"truncated 4 bytes", "ab\xF0\x9F\x98", false, false},
      {"cut by ASCII", "\xE2\x82" "A", false, false},
  };
  for (const Case& c : cases) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(c.text.data());
    EXPECT_EQ(XmlIsUtf8(bytes, bytes + c.text.size()), c.lenient) << c.name;
    EXPECT_EQ(XmlIsStrictUtf8(bytes, bytes + c.text.size()), c.strict) << c.name;
  }
}

// A bad sequence far behind a long ASCII run (passed over in blocks) is still found, and a
// good one at the very end of the text is taken.
TEST(XmlUtf8, StrictCheckReadsPastLongAsciiRuns) {
  const std::string ascii(1000, 'a');
  const std::pair<std::string, bool> cases[] = {
      {ascii + "\xC4\xD6", false}, {ascii + "\xF0\x90\x80\x80", true}, {ascii + "\xF0\x90\x80", false},
      {ascii + "\xC3\xA4" + ascii, true},
  };
  for (const auto& [text, strict] : cases) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
    EXPECT_EQ(XmlIsStrictUtf8(bytes, bytes + text.size()), strict) << text.size();
  }
}

}  // namespace
