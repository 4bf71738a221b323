// The loader's byte handling natively, from memory: the decisions that choose the encoding
// and the status they leave, with a portable converter.
#include <gtest/gtest.h>

#include <string>

#include "load_bytes.h"
#include "xml_test_util.h"

namespace {

// Because size() is used rather than a terminator, embedded NULs reach LoadBytes along with the
// other bytes. LoadBytes is called with its default portable converter.
LoadedBytes Load(const std::string& bytes) {
  return LoadBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

// One input: a label for failures, the raw bytes, the decoded text in UTF-8, the exact status
// string, and the flags LoadBytes must report.
struct Case {
  const char* name;
  std::string bytes;
  const char* text;  // UTF-8
  const char* status;
  int flags;
};

TEST(XmlFileBytes, EncodingDecisionsAndStatus) {
  // The status names the chosen encoding, adds "BOM + " when a mark was found, and gives the
  // length after the mark, in units for UTF-16. It ends with the converted unit count. Example:
  // the UTF-8 mark case has 12 bytes, the 3-byte mark leaves 9, and é's two bytes become one unit,
  // giving 8. For the UTF-16LE case, 10 bytes less the 2-byte mark give 4 units.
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
      {"'<' and a 4-byte UTF-8 character", "<r>\xF0\x9F\x98\x80</r>", "<r>\xF0\x9F\x98\x80</r>",
       "UTF-8 length 11 to 9 wide chars ", 0},
      // 1252 names that the lenient UTF-8 rules take for UTF-8, and bytes that only decode
      // to an overlong form, a surrogate or a value above U+10FFFF: all read as ANSI.
      {"'<' and 1252 name of two", "<r>\xC4\xD6.bmp</r>", "<r>\xC3\x84\xC3\x96.bmp</r>",
       "ANSI length 13 (used UTF-8 detection) to 13 wide chars ", 0},
      {"'<' and 1252 name of three", "<r>b\xE4\xF6\xFC.bmp</r>", "<r>b\xC3\xA4\xC3\xB6\xC3\xBC.bmp</r>",
       "ANSI length 15 (used UTF-8 detection) to 15 wide chars ", 0},
      {"'<' and an overlong form", "<r>\xC0\xAF</r>", "<r>\xC3\x80\xC2\xAF</r>",
       "ANSI length 9 (used UTF-8 detection) to 9 wide chars ", 0},
      {"'<' and a surrogate", "<r>\xED\xA0\x80</r>", "<r>\xC3\xAD\xC2\xA0\xC2\x80</r>",
       "ANSI length 10 (used UTF-8 detection) to 10 wide chars ", 0},
      {"'<' and a value above U+10FFFF", "<r>\xF4\x90\x80\x80</r>", "<r>\xC3\xB4\xC2\x90\xC2\x80\xC2\x80</r>",
       "ANSI length 11 (used UTF-8 detection) to 11 wide chars ", 0},
      {"'<' and a truncated sequence", "<r>\xE2\x82</r>", "<r>\xC3\xA2\xC2\x82</r>",
       "ANSI length 9 (used UTF-8 detection) to 9 wide chars ", 0},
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
    // Only the mark cases carry a flag; LoadBytes strips its own read flag, so every other case
    // expects 0.
    EXPECT_EQ(loaded.flags, c.flags) << c.name;
  }
}

// Past the 1024 bytes that the open examines: a bad byte far behind the '<' still decides.
TEST(XmlFileBytes, TheWholeFileDecidesTheMarkupRule) {
  // Putting 5000 'a' after "<r>" places the deciding bytes well beyond the 1024 bytes LoadBytes
  // passes to XmlExamineFileStart.
  const std::string start = "<r>" + std::string(5000, 'a');
  // The file is 3 + 5000 + 2 + 4 = 5009 bytes, and the valid two-byte sequence becomes one unit,
  // giving 5008.
  EXPECT_EQ(U8(Load(start + "\xC3\xA4</r>").status), "UTF-8 length 5009 to 5008 wide chars ");
  // A lone lead byte fails the UTF-8 check, so the whole file reads as ANSI with one unit per
  // byte: 5008 of each.
  EXPECT_EQ(U8(Load(start + "\xE4</r>").status), "ANSI length 5008 (used UTF-8 detection) to 5008 wide chars ");
  // These two bytes are also refused as UTF-8, so all 5009 bytes stay separate units.
  EXPECT_EQ(U8(Load(start + "\xC4\xD6</r>").status), "ANSI length 5009 (used UTF-8 detection) to 5009 wide chars ");
}

}  // namespace
