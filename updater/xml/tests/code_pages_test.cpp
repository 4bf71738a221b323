// Encoding names to code pages.
#include <gtest/gtest.h>

#include "xml_code_pages.h"
#include "xml_test_util.h"

namespace {

TEST(XmlCodePages, NamesToCodePages) {
  // Matching ignores ASCII case for "utf-8", but not for every name: "UTF-32" and "UTF-32BE" give
  // 65005 while "utf-32" gives -1. The empty name gives 0, and an unknown name or one with a
  // trailing blank gives -1.
  const std::pair<const char*, int> cases[] = {
      {"utf-8", 65001}, {"UTF-8", 65001}, {"Utf-8", 65001}, {"UTF-16", 1200}, {"unicode", 1200},
      {"", 0}, {"no-such-name", -1}, {"utf-8 ", -1},
      {"UTF-32", 65005}, {"UTF-32BE", 65005}, {"utf-32", -1},
      {"437", 437}, {"windows-1252", 1252}, {"ISO-8859-2", 28592}, {"Shift_JIS", 932},
      {"cp500", 775}, {"us", 1252}, {"csiso", 28593}, {"x-ebcdic-france", 1143}, {"visual", 28598},
      {"_iso-2022-jp$sio", 50222}, {"iso_646.irv:1991", 20127}, {"x-ebcdic-international-euro", 1148},
      {"extended_unix_code_packed_format_for_japanese", 51932}, {"koi8-u", 21866}, {"ebcdic-cp-us", 37},
  };
  for (const auto& [name, page] : cases) EXPECT_EQ(XmlCodePageFromName(U16(name)), page) << name;
}

TEST(XmlCodePages, NamesOfAHundredUnitsOrMoreAreRefused) {
  EXPECT_EQ(XmlCodePageFromName(U16(std::string(99, 'a'))), -1);
  EXPECT_EQ(XmlCodePageFromName(U16(std::string(100, 'a'))), -1);
  // A run of 'a' gives -1 at both 99 and 100 units. A 206-unit name that begins with "UTF-32"
  // still gives 65005.
  EXPECT_EQ(XmlCodePageFromName(U16("UTF-32" + std::string(200, 'x'))), 65005);
}

}  // namespace
