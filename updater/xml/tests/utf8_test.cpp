// The reader's lenient UTF-8 rules.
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

}  // namespace
