/*
 * Table-driven tests of two skin readers. ParseSkinRect splits a comma-separated entry into a
 * rectangle, a text and a checked flag. GetXmlChildText looks up the text of a key element inside
 * a named element of a parsed CXmlDoc. Each table row is an independent case, and each XML row
 * parses its own fresh document.
 */
#include "skin/skin_entry.h"

#include <gtest/gtest.h>

#include <climits>

#include "xml_doc.h"

namespace {

struct RectCase {
  const wchar_t* value;
  RECT rect;
  const wchar_t* text;
  BOOL checked;
};

class ParseSkinRectTable : public ::testing::TestWithParam<RectCase> {};

TEST_P(ParseSkinRectTable, ReadsTheEntry) {
  const RectCase& c = GetParam();
  SkinEntry entry;
  // Right and bottom are left plus width and top plus height: for 12,300,96,32 that gives
  // 12+96=108 and 300+32=332.
  EXPECT_TRUE(ParseSkinRect(c.value, entry));
  EXPECT_EQ(entry.rect.left, c.rect.left);
  EXPECT_EQ(entry.rect.top, c.rect.top);
  EXPECT_EQ(entry.rect.right, c.rect.right);
  EXPECT_EQ(entry.rect.bottom, c.rect.bottom);
  EXPECT_EQ(entry.strText, c.text);
  EXPECT_EQ(entry.bChecked, c.checked);
}

// The fields after the name are left, top, width and height, and the text is the second-to-last
// field. The flag is TRUE only when the exact, case-sensitive word TRUE appears after the name. A
// number that fails to scan leaves it and all later numbers zero. Sums past the int range stop at
// the limit: 2147483647+10 stays INT_MAX and -2147483647-10 becomes INT_MIN.
INSTANTIATE_TEST_SUITE_P(
    Entries, ParseSkinRectTable,
    ::testing::Values(
        RectCase{L"Update,12,300,96,32,Start the update,FALSE", {12, 300, 108, 332}, L"Start the update", FALSE},
        // Without text and flag the second-to-last field, the width, is the text.
        RectCase{L"BAR,10,250,400,12", {10, 250, 410, 262}, L"400", FALSE},
        RectCase{L"Update,1,2,3,4,TRUE story,FALSE", {1, 2, 4, 6}, L"TRUE story", TRUE},
        RectCase{L"Update,1,2,3,4,tip,TRUE", {1, 2, 4, 6}, L"tip", TRUE},
        RectCase{L"Update,1,2,3,4,tip,true", {1, 2, 4, 6}, L"tip", FALSE},
        RectCase{L"TRUE,1,2,3,4,tip,FALSE", {1, 2, 4, 6}, L"tip", FALSE},  // the name is not searched
        RectCase{L"5,6,7,8", {6, 7, 14, 7}, L"7", FALSE},                  // no name: the first number is lost
        RectCase{L"10", {10, 0, 10, 0}, L"", FALSE},                       // no comma: read whole
        RectCase{L"", {0, 0, 0, 0}, L"", FALSE},
        RectCase{L"Name, 5,-6,+7,8,,FALSE", {5, -6, 12, 2}, L"", FALSE},  // blanks and signs as %d reads them
        RectCase{L"Name,5 ,6,7,8", {5, 0, 5, 0}, L"7", FALSE},            // a blank before a comma ends the scan
        RectCase{L"Name,x,6,7,8", {0, 0, 0, 0}, L"7", FALSE},
        RectCase{L"Name,30,40,,8,t,FALSE", {30, 40, 30, 40}, L"t", FALSE},  // missing width: zero size
        RectCase{L"Name,2147483647,-2147483647,10,-10,t,FALSE", {INT_MAX, -INT_MAX, INT_MAX, INT_MIN}, L"t",
                 FALSE}));

struct TextCase {
  const char* name;
  const wchar_t* xml;
  const wchar_t* value;  // of MAIN / BASE
};

class GetXmlChildTextTable : public ::testing::TestWithParam<TextCase> {};

TEST_P(GetXmlChildTextTable, FindsTheKey) {
  CXmlDoc doc;
  doc.SetXml(GetParam().xml);
  doc.Parse();
  EXPECT_EQ(GetXmlChildText(doc, L"MAIN", L"BASE"), GetParam().value);
}

// Only the first MAIN below the root counts. A BASE that is its direct child beats one nested
// deeper, and a BASE that holds child elements gives no text. Names match case-sensitively,
// entities are decoded and blanks are kept.
INSTANTIATE_TEST_SUITE_P(
    Documents, GetXmlChildTextTable,
    ::testing::Values(
        TextCase{"KeyInMain", L"<SKIN><MAIN><NORMAL>n.bmp</NORMAL><BASE>b.bmp</BASE></MAIN></SKIN>", L"b.bmp"},
        TextCase{"RootIsNeverMatched", L"<MAIN><BASE>b.bmp</BASE></MAIN>", L""},
        TextCase{"NestedMain", L"<S><MAIN><X/><MAIN><BASE>deep</BASE></MAIN></MAIN></S>", L"deep"},
        TextCase{"OuterWins", L"<S><MAIN><MAIN><BASE>inner</BASE></MAIN><BASE>outer</BASE></MAIN></S>", L"outer"},
        TextCase{"OnlyTheFirstMain", L"<S><MAIN/><MAIN><BASE>second</BASE></MAIN></S>", L""},
        TextCase{"BlanksKept", L"<S><MAIN><BASE> b.bmp </BASE></MAIN></S>", L" b.bmp "},
        TextCase{"EntitiesDecoded", L"<S><MAIN><BASE>a&amp;b&#x2E;bmp</BASE></MAIN></S>", L"a&b.bmp"},
        TextCase{"KeyWithChildren", L"<S><MAIN><BASE><X/>t</BASE></MAIN></S>", L""},
        TextCase{"NamesAreCaseSensitive", L"<S><main><BASE>b</BASE></main><MAIN><base>b</base></MAIN></S>", L""},
        TextCase{"AttributesAndCommentsIgnored",
                 L"<S a='1'><!-- c --><MAIN k=\"v\"><!-- d --><BASE x='y'>b.bmp</BASE></MAIN></S>", L"b.bmp"},
        TextCase{"EmptyDocument", L"", L""}),
    [](const ::testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

// A document that was never given XML or parsed still answers, with an empty string.
TEST(GetXmlChildText, EmptyDocumentFindsNothing) {
  CXmlDoc doc;
  EXPECT_EQ(GetXmlChildText(doc, L"MAIN", L"BASE"), L"");
}

// A lookup does not resume where the last one stopped, so a key earlier in MAIN is still found
// after a later one.
TEST(GetXmlChildText, EachLookupStartsAfresh) {
  CXmlDoc doc;
  doc.SetXml(L"<S><MAIN><BASE>b</BASE><DOWN>d</DOWN></MAIN></S>");
  doc.Parse();
  EXPECT_EQ(GetXmlChildText(doc, L"MAIN", L"DOWN"), L"d");
  EXPECT_EQ(GetXmlChildText(doc, L"MAIN", L"BASE"), L"b");  // before DOWN, found again
}

}  // namespace
