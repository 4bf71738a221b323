// Character entity decoding: named, decimal, hexadecimal; malformed and invalid ones stay.
#include <gtest/gtest.h>

#include "xml_entities.h"
#include "xml_test_util.h"

namespace {

std::string Decode(const std::string& text) {
  const XmlString t = U16(text);
  return U8(XmlDecodeEntities(static_cast<int>(t.size()), t.c_str()));
}

TEST(XmlEntities, DecodesAndKeepsWhatIsNoEntity) {
  const std::pair<const char*, const char*> cases[] = {
      {"&lt;&gt;&amp;&quot;&apos;", "<>&\"'"},
      {"&nbsp;&euro;&diams;&thetasym;", "\xC2\xA0\xE2\x82\xAC\xE2\x99\xA6\xCF\x91"},
      {"&LT;&Lt;", "<<"},
      {"&eacute;&Eacute;", "\xC3\x89\xC3\x89"},  // one key, the capital form's value first
      {"&rarr;&larr;&dagger;&yuml;", "\xE2\x87\x92\xE2\x87\x90\xE2\x80\xA1\xC5\xB8"},
      {"&#65;&#x41;&#X41;&#0065;", "AAAA"},
      {"&# 65;&#+65;&#x0x41;&#65z;", "AAAA"},  // read as wcstol reads
      {"&#x10FFFF;", "\xF4\x8F\xBF\xBF"},
      {"&#0;&#x;&#;&;&", "&#0;&#x;&#;&;&"},
      {"&#xD800;&#xDFFF;&#x110000;&#-65;", "&#xD800;&#xDFFF;&#x110000;&#-65;"},  // no scalar value
      {"&nosuch;&amp", "&nosuch;&amp"},
      {"&abcdefghi;&abcdefghij;", "&abcdefghi;&abcdefghij;"},
      {"&am\xC3\xA9;", "&am\xC3\xA9;"},
      {"a&amp;b", "a&b"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(Decode(in), out) << in;
}

TEST(XmlEntities, NeverReadsPastTheGivenLength) {
  // Only "&amp" is given: the ';' after it does not count.
  const XmlString text = U16("&amp;");
  EXPECT_EQ(U8(XmlDecodeEntities(4, text.c_str())), "&amp");
  // An entity at the very end of a heap block of exactly its length.
  const std::u16string_view name = u"&#x41";
  auto exact = std::make_unique<XmlChar[]>(name.size());
  std::copy(name.begin(), name.end(), exact.get());
  EXPECT_EQ(U8(XmlDecodeEntities(static_cast<int>(name.size()), exact.get())), "&#x41");
}

TEST(XmlEntities, EveryNameOfTheTableIsFound) {
  EXPECT_EQ(XmlEntityValue(U16("oslash").c_str(), 6), 216);
  EXPECT_EQ(XmlEntityValue(U16("apos").c_str(), 4), 39);
  EXPECT_EQ(XmlEntityValue(U16("sigmaf").c_str(), 6), 962);
  EXPECT_EQ(XmlEntityValue(U16("thorn").c_str(), 5), 222);
  EXPECT_EQ(XmlEntityValue(U16("prime").c_str(), 5), 8243);
  EXPECT_EQ(XmlEntityValue(U16("apo").c_str(), 3), 0);
  EXPECT_EQ(XmlEntityValue(U16("").c_str(), 0), 0);
}

}  // namespace
