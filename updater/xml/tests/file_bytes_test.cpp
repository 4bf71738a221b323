// The loader's byte handling natively, from memory: the decisions that choose the encoding
// and the status they leave, with a portable converter.
#include <gtest/gtest.h>

#include <string>

#include "load_bytes.h"
#include "xml_test_util.h"

namespace {

LoadedBytes Load(const std::string& bytes) {
  return LoadBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

struct Case {
  const char* name;
  std::string bytes;
  const char* text;  // UTF-8
  const char* status;
  int flags;
};

TEST(XmlFileBytes, EncodingDecisionsAndStatus) {
  const Case cases[] = {
      {"empty", "", "", "ANSI 0 length ", 0},
      {"UTF-8 mark", "\xEF\xBB\xBF<r>\xC3\xA9</r>", "<r>\xC3\xA9</r>", "UTF-8 BOM + length 9 to 8 wide chars ",
       XML_FLAG_UTF8_BOM},
      {"UTF-16LE mark", std::string("\xFF\xFE<\0r\0/\0>\0", 10), "<r/>", "UTF-16LE BOM + length 4 ", XML_FLAG_UTF16LE},
      {"UTF-16BE mark", std::string("\xFE\xFF\0<\0r\0/\0>", 10), "<r/>", "UTF-16BE BOM + length 4 endian swap ",
       XML_FLAG_UTF16BE},
      {"'<' and UTF-8", "<r>b\xC3\xA4se.bmp</r>", "<r>b\xC3\xA4se.bmp</r>", "UTF-8 length 16 to 15 wide chars ", 0},
      {"'<' and Latin-1", "<r>b\xE4se.bmp</r>", "<r>b\xC3\xA4se.bmp</r>",
       "ANSI length 15 (used UTF-8 detection) to 15 wide chars ", 0},
      {"'<' and NULs, then UTF-8", std::string("<\0r\0/\0>\0", 8), "<r/>", "UTF-8 length 8 (4 nulls removed) to 4 wide chars ",
       0},
      {"blank first, Latin-1", " <r>b\xE4se</r>", " <r>b\xC3\xA4se</r>", "ANSI length 12 (used UTF-8 detection) to 12 wide chars ",
       0},
      {"declared windows-1252", "<?xml version='1.0' encoding='windows-1252'?><r>\xE4</r>",
       "<?xml version='1.0' encoding='windows-1252'?><r>\xC3\xA4</r>", "windows-1252 length 53 to 53 wide chars ", 0},
  };
  for (const Case& c : cases) {
    const LoadedBytes loaded = Load(c.bytes);
    EXPECT_EQ(U8(loaded.text), c.text) << c.name;
    EXPECT_EQ(U8(loaded.status), c.status) << c.name;
    EXPECT_EQ(loaded.flags, c.flags) << c.name;
  }
}

// Past the 1024 bytes that the open examines: a bad byte far behind the '<' still decides.
TEST(XmlFileBytes, TheWholeFileDecidesTheMarkupRule) {
  const std::string start = "<r>" + std::string(5000, 'a');
  EXPECT_EQ(U8(Load(start + "\xC3\xA4</r>").status), "UTF-8 length 5009 to 5008 wide chars ");
  EXPECT_EQ(U8(Load(start + "\xE4</r>").status), "ANSI length 5008 (used UTF-8 detection) to 5008 wide chars ");
}

}  // namespace
