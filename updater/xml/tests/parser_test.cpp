// The node scanner and the parse: node kinds and spans, status texts, flags and the shape of
// the element table for well-formed and malformed texts.
#include <gtest/gtest.h>

#include <vector>

#include "xml_scanner.h"
#include "xml_test_util.h"

namespace {

// One scanner result reduced to its kind, start offset and length in units. It is comparable and
// printable, so a whole scan can be checked with one EXPECT_EQ.
struct ScannedNode {
  int type;
  int start;
  int length;
  bool operator==(const ScannedNode& o) const { return type == o.type && start == o.start && length == o.length; }
};

std::ostream& operator<<(std::ostream& os, const ScannedNode& n) {
  return os << "{" << n.type << ", " << n.start << ", " << n.length << "}";
}

// A fresh tokenizer keeps its position between XmlScanNode calls, so each node begins where the
// previous one ended, until XML_NODE_END.
std::vector<ScannedNode> ScanAll(const XmlString& text) {
  XmlTokenizer tok;
  tok.m_pText = text.c_str();
  std::vector<ScannedNode> nodes;
  XmlNode node;
  while (XmlScanNode(tok, node) != XML_NODE_END) nodes.push_back({node.m_nType, node.m_nStart, node.m_nLength});
  return nodes;
}

struct ScanCase {
  const char* text;
  std::vector<ScannedNode> nodes;
};

TEST(XmlScanner, SplitsTextIntoNodes) {
  // Spans are contiguous. "a>b<c/>" gives text "a>" at 0 with length 2, then text "b", then the
  // element at 3 with length 4. Blank-only runs are whitespace, but one other character makes the
  // whole run text. A malformed "< a" becomes an error node that takes a following '>' but stops
  // before a '<'.
  const ScanCase cases[] = {
      {"<a b='x>y'>", {{XML_NODE_ELEMENT, 0, 11}}},
      {"<a b=\"x>y\" c=d>", {{XML_NODE_ELEMENT, 0, 15}}},
      {"<a 'x>'>", {{XML_NODE_ELEMENT, 0, 6}, {XML_NODE_TEXT, 6, 2}}},  // a quote opens only a value
      {"<!-->", {{XML_NODE_COMMENT, 0, 5}}},
      {"<!-- a > b -->", {{XML_NODE_COMMENT, 0, 14}}},
      {"<![CDATA[<a>]]>", {{XML_NODE_CDATA, 0, 15}}},
      {"<!DOCTYPE r [<!ENTITY e 'v>'>]><r/>", {{XML_NODE_DOCTYPE, 0, 31}, {XML_NODE_ELEMENT, 31, 4}}},
      {"<!DOCTYPE r [<!-- > -->]><r/>", {{XML_NODE_DOCTYPE, 0, 25}, {XML_NODE_ELEMENT, 25, 4}}},
      {"<!ELEMENT r (#PCDATA)>", {{XML_NODE_DOCTYPE, 0, 22}}},
      {"<?xml version='1.0'?>", {{XML_NODE_PI, 0, 21}}},
      {"a>b<c/>", {{XML_NODE_TEXT, 0, 2}, {XML_NODE_TEXT, 2, 1}, {XML_NODE_ELEMENT, 3, 4}}},
      {" \t\r\n<a/>", {{XML_NODE_WHITESPACE, 0, 4}, {XML_NODE_ELEMENT, 4, 4}}},
      {"  x <a/>", {{XML_NODE_TEXT, 0, 4}, {XML_NODE_ELEMENT, 4, 4}}},
      {"   ", {{XML_NODE_WHITESPACE, 0, 3}}},
      {"</a >", {{XML_NODE_END_TAG, 0, 5}}},
      {"< a>b", {{XML_NODE_ERROR, 0, 4}, {XML_NODE_TEXT, 4, 1}}},
      {"< a<b/>", {{XML_NODE_ERROR, 0, 3}, {XML_NODE_ELEMENT, 3, 4}}},
      {"<a", {{XML_NODE_ERROR, 0, 2}}},
  };
  for (const ScanCase& c : cases) EXPECT_EQ(ScanAll(U16(c.text)), c.nodes) << c.text;
}

// The '/' makes the tag empty only after the name, a blank or a closing quote. After an unquoted
// value or a bare attribute name it is read as part of that word. The name is "a" every time.
TEST(XmlScanner, EmptyElementTagNeedsSlashAfterNameBlankOrQuote) {
  const std::pair<const char*, bool> cases[] = {
      {"<a/>", true}, {"<a />", true}, {"<a b='x'/>", true}, {"<a b=\"x\"/>", true},
      {"<a b=x/>", false}, {"<a b/>", false}, {"<a>", false},
  };
  for (const auto& [text, empty] : cases) {
    const XmlString t = U16(text);
    XmlTokenizer tok;
    tok.m_pText = t.c_str();
    XmlNode node;
    ASSERT_EQ(XmlScanNode(tok, node), XML_NODE_ELEMENT) << text;
    EXPECT_EQ((node.m_nNodeFlags & XML_NODE_EMPTY_TAG) != 0, empty) << text;
    EXPECT_EQ(U8(node.m_strName), "a") << text;
  }
}

// The tokenizer's word still spans the end tag's name without the tab. m_nNext points past the '>'
// at 8, the text's length.
TEST(XmlScanner, EndTagNameIsLeftInTheWordBounds) {
  const XmlString t = U16("</name\t>");
  XmlTokenizer tok;
  tok.m_pText = t.c_str();
  XmlNode node;
  ASSERT_EQ(XmlScanNode(tok, node), XML_NODE_END_TAG);
  EXPECT_EQ(U8(XmlWordText(tok)), "name");
  EXPECT_EQ(tok.m_nNext, 8);
}

// Parse's return value, the status text, and whether entry 0 carries XML_DOC_ILL_FORMED.
struct ParseCase {
  const char* text;
  bool result;
  const char* status;
  bool illFormed;
};

TEST(XmlParse, ResultAndFirstProblemAsStatus) {
  // Offsets are unit offsets of a tag's '<'; in "<a><b></a>" the end tag is at 7 and b's start tag
  // at 3. A missing root or a root sibling alone leaves the document unmarked; the ill-formed flag
  // comes only from malformed nodes or tags.
  const ParseCase cases[] = {
      {"<r/>", true, "", false},
      {"<?xml version='1.0'?>\n<!-- c --><r a='1'>t<x/>u</r>\n", true, "", false},
      {"<!DOCTYPE r [<!ENTITY e 'v'>]><r/>", true, "", false},
      {"<r><![CDATA[<a>]]></r>", true, "", false},
      {"<a[1]>x</a>", true, "", false},
      {"", false, "Empty document", false},
      {"<?xml version='1.0'?> <!-- c -->", false, "No root element", false},
      {"<a/><b/>", false, "Root element has sibling", false},
      {"<a><b></a>", false, "End tag 'a' at offset 7 does not match start tag 'b' at offset 3", true},
      {"</x><r/>", false, "No start tag for end tag 'x' at offset 0", true},
      {"<a>", false, "Element 'a' at offset 0 not ended", true},
      {"<r>< a></r>", false, "Incorrect tag name character at offset 3", true},
      {"<r/><!-- x", false, "Comment at offset 4 unterminated", true},
      {"<r><!x></r>", false, "Incorrect ! tag at offset 3", true},
      {"<r><!-x></r>", false, "Incorrect comment tag at offset 3", true},
      {"<r><![x></r>", false, "Incorrect tag at offset 3", true},
      {"<r><![CDATA[x", false, "CDATA Section at offset 3 unterminated", true},
      {"<r><?pi x", false, "Processing instruction at offset 3 unterminated", true},
      {"<r></r", false, "Element end tag at offset 3 unterminated", true},
      {"<r/><!DOCTYPE x", false, "Doctype at offset 4 unterminated", true},
      {"<r/><", false, "tag at offset 4 unterminated", true},
      {"<r a='x", false, "No root element", true},     // the element was never read
      {"<a><b></b>", false, "Root element has sibling", true},  // b moves up beside the unended a
      {"<r></x><y></r>", false, "No start tag for end tag 'x' at offset 3", true},  // only the first
  };
  // Each case uses a fresh document, and its table must pass CheckTable even when Parse fails.
  for (const ParseCase& c : cases) {
    CXmlDoc doc;
    doc.SetXml(U16(c.text));
    EXPECT_EQ(doc.Parse(), c.result) << c.text;
    EXPECT_EQ(U8(doc.GetStatus()), c.status) << c.text;
    EXPECT_EQ(CheckTable(doc), "") << c.text;
    EXPECT_EQ((doc.GetElement(0)->m_nLevelFlags & XML_DOC_ILL_FORMED) != 0, c.illFormed) << c.text;
  }
}

// The helpers unpack packed fields. The start-tag length sits in the low bits of m_nTagLengths,
// and the end-tag length sits above XML_END_TAG_SHIFT. The level sits in the low bits of
// m_nLevelFlags beside the flags. Parse checks the table after every parse.
class ParsedDoc : public ::testing::Test {
 protected:
  void Parse(const char* text) {
    doc.SetXml(U16(text));
    doc.Parse();
    ASSERT_EQ(CheckTable(doc), "") << text;
  }
  const XmlElement& E(int i) { return *doc.GetElement(i); }
  unsigned StartTag(int i) { return E(i).m_nTagLengths & XML_START_TAG_MASK; }
  unsigned EndTag(int i) { return E(i).m_nTagLengths >> XML_END_TAG_SHIFT; }
  unsigned Level(int i) { return E(i).m_nLevelFlags & XML_LEVEL_MASK; }
  bool Has(int i, unsigned flag) { return (E(i).m_nLevelFlags & flag) != 0; }
  CXmlDoc doc;
};

// Before any parse the table already holds entry 0, which stands for the whole document, with no
// child.
TEST_F(ParsedDoc, NewDocumentHasAnEmptyTable) {
  EXPECT_EQ(doc.GetElementCount(), 1);
  EXPECT_EQ(U8(doc.GetStatus()), "Empty document");
  EXPECT_EQ(E(0).m_nFirstChild, 0);
}

TEST_F(ParsedDoc, RecordsSpansLinksAndLevels) {
  // Element 1 is r: 36 units, with a 3-unit start tag and a 4-unit end tag. Element 2 is a, at
  // offset 3: its "<a x='1'>" is 9 units and its whole span is 14. Siblings link forward a→b→c,
  // and the first child's back link names the last child.
  Parse("<r><a x='1'>t</a><b/><c><d/></c></r>");
  ASSERT_EQ(doc.GetElementCount(), 6);
  EXPECT_EQ(E(0).m_nLength, 36);
  EXPECT_EQ(E(0).m_nFirstChild, 1);
  EXPECT_EQ(E(1).m_nLength, 36);
  EXPECT_EQ(StartTag(1), 3u);
  EXPECT_EQ(EndTag(1), 4u);
  EXPECT_EQ(E(2).m_nStart, 3);
  EXPECT_EQ(E(2).m_nLength, 14);
  EXPECT_EQ(StartTag(2), 9u);
  EXPECT_EQ(E(3).m_nLength, 4);  // <b/>
  EXPECT_EQ(StartTag(3), 4u);
  EXPECT_EQ(EndTag(3), 0u);
  EXPECT_EQ(E(1).m_nFirstChild, 2);
  EXPECT_EQ(E(2).m_nNextSibling, 3);
  EXPECT_EQ(E(3).m_nNextSibling, 4);
  EXPECT_EQ(E(2).m_nPrevSibling, 4);  // the first child names the last
  EXPECT_EQ(E(4).m_nPrevSibling, 3);
  EXPECT_EQ(E(5).m_nParent, 4);
  EXPECT_EQ(Level(1), 0u);
  // Levels count from the root at 0; d sits inside r and c, so it is at 2.
  EXPECT_EQ(Level(5), 2u);
  EXPECT_TRUE(Has(2, XML_ELEM_FIRST_CHILD));
  EXPECT_FALSE(Has(3, XML_ELEM_FIRST_CHILD));
}

// b has no end tag, so it keeps only its 3-unit start tag and is flagged unended. a takes "</a>"
// and spans all 10 units.
TEST_F(ParsedDoc, MismatchedEndTagClosesInnerElementAsUnended) {
  Parse("<a><b></a>");
  EXPECT_TRUE(Has(2, XML_ELEM_UNENDED));
  EXPECT_EQ(E(2).m_nLength, 3);
  EXPECT_EQ(EndTag(2), 0u);
  EXPECT_FALSE(Has(1, XML_ELEM_UNENDED));
  EXPECT_EQ(E(1).m_nLength, 10);
  EXPECT_EQ(EndTag(1), 4u);
  EXPECT_TRUE(Has(0, XML_DOC_ILL_FORMED));
}

// c and d, read inside the unended b, become a's children after b. b has no child, the list under
// a runs b→c→d, and b's back link names d.
TEST_F(ParsedDoc, ChildrenOfAnUnendedElementMoveUpAfterIt) {
  Parse("<a><b><c/><d/></a>");
  EXPECT_EQ(E(1).m_nFirstChild, 2);
  EXPECT_EQ(E(2).m_nFirstChild, 0);
  EXPECT_EQ(E(2).m_nNextSibling, 3);
  EXPECT_EQ(E(3).m_nNextSibling, 4);
  EXPECT_EQ(E(3).m_nParent, 1);
  EXPECT_EQ(E(4).m_nParent, 1);
  EXPECT_EQ(E(2).m_nPrevSibling, 4);
}

TEST_F(ParsedDoc, UnendedNestingFlattensInDocumentOrder) {
  // Every element unended: all of them end up as siblings at the top, in document order.
  Parse("<a><b><x/><c><y/><d>");
  const int expected[] = {1, 2, 3, 4, 5, 6};
  int i = E(0).m_nFirstChild;
  for (int want : expected) {
    ASSERT_EQ(i, want);
    EXPECT_EQ(E(i).m_nParent, 0);
    i = E(i).m_nNextSibling;
  }
  EXPECT_EQ(i, 0);
  EXPECT_EQ(U8(doc.GetStatus()), "Root element has sibling");
}

// An error inside an unended element is charged to the element that takes over its content: "< x"
// lies in b, yet a gets the flag. In "<r>< a></r>", r is ended and keeps the flag itself. An end
// tag with no start flags entry 0.
TEST_F(ParsedDoc, ErrorFlagMovesToTheParentOfAnUnendedElement) {
  Parse("<a><b>< x></a>");
  EXPECT_FALSE(Has(2, XML_ELEM_HAS_ERROR));
  EXPECT_TRUE(Has(1, XML_ELEM_HAS_ERROR));
  Parse("<r>< a></r>");
  EXPECT_TRUE(Has(1, XML_ELEM_HAS_ERROR));
  EXPECT_FALSE(Has(1, XML_ELEM_UNENDED));
  Parse("</x><r/>");
  EXPECT_TRUE(Has(0, XML_ELEM_HAS_ERROR));
  EXPECT_EQ(E(0).m_nFirstChild, 1);
}

// End-tag names match the start name up to '[' or '=', so "</a>" closes "<a[1]>" and "</b>" closes
// "<b=2>". A shorter end name does not match a longer start name, so "</a>" leaves "<ab>" open.
TEST_F(ParsedDoc, EndTagMatchesNameUpToBracketOrEquals) {
  Parse("<a[1]><b=2></b></a>");
  EXPECT_FALSE(Has(1, XML_ELEM_UNENDED));
  EXPECT_FALSE(Has(2, XML_ELEM_UNENDED));
  Parse("<ab></a></ab>");
  EXPECT_EQ(U8(doc.GetStatus()), "No start tag for end tag 'a' at offset 4");
}

TEST_F(ParsedDoc, IgnoreCaseFlagComparesAsciiLettersOnly) {
  doc.SetFlags(XML_FLAG_IGNORE_CASE);
  // With the flag, "</ROOT>" closes "<Root>", but "</Ä>" does not close "<ä>".
  Parse("<Root><ä></Ä></ROOT>");
  EXPECT_FALSE(Has(1, XML_ELEM_UNENDED));
  EXPECT_TRUE(Has(2, XML_ELEM_UNENDED));  // only A-Z fold
}

// A second parse rebuilds the table from entry 0, so nothing of the first three elements remains.
TEST_F(ParsedDoc, ParseAgainRestartsTheTable) {
  Parse("<a><b/><c/></a>");
  Parse("<x/>");
  EXPECT_EQ(doc.GetElementCount(), 2);
  EXPECT_EQ(E(0).m_nFirstChild, 1);
  EXPECT_EQ(E(1).m_nLength, 4);
}

TEST_F(ParsedDoc, TableGrowsIntoASecondPage) {
  std::string text = "<r>";
  for (int i = 0; i < 70000; ++i) text += "<e/>";
  text += "</r>";
  Parse(text.c_str());
  // The table holds entry 0, r and 70,000 e, which gives 70,002. Entry 65536 is the 65,535th e, at
  // offset 3 + 4 × 65,534.
  ASSERT_EQ(doc.GetElementCount(), 70002);
  EXPECT_EQ(E(65536).m_nStart, 3 + 4 * 65534);
  EXPECT_EQ(E(65536).m_nParent, 1);
  EXPECT_EQ(E(70001).m_nNextSibling, 0);
  EXPECT_EQ(E(2).m_nPrevSibling, 70001);
}

TEST_F(ParsedDoc, OverlongTagsAndDeepNestingStayInsideTheirFields) {
  // A start tag longer than 22 bits, an end tag longer than 10 bits and more than 65,535
  // levels: the fields keep their low bits and never touch the flags.
  std::string text = "<a b='" + std::string(4200000, 'x') + "'>t</a" + std::string(1100, ' ') + ">";
  Parse(text.c_str());
  // The start tag is 6 + 4,200,000 + 2 = 4,200,008 units. The end tag is "</a" plus 1,100 blanks
  // plus ">", which is 1,104. Only their masked low bits are compared.
  EXPECT_EQ(E(1).m_nLength, static_cast<int>(text.size()));
  EXPECT_EQ(StartTag(1), (4200000u + 8u) & XML_START_TAG_MASK);
  EXPECT_EQ(EndTag(1), (1100u + 4u) & XML_END_TAG_MASK);
  EXPECT_FALSE(Has(1, XML_ELEM_UNENDED | XML_ELEM_HAS_ERROR));
  EXPECT_LE(doc.GetText(1).size(), text.size());

  std::string deep;
  for (int i = 0; i < 70000; ++i) deep += "<a>";
  for (int i = 0; i < 70000; ++i) deep += "</a>";
  Parse(deep.c_str());
  // Entry i is the element at depth i − 1, so entry 65537 sits at level 65,536.
  EXPECT_EQ(Level(65537), 0u);  // level 65,536 wraps
  EXPECT_EQ(Level(70000), 69999u & XML_LEVEL_MASK);
  EXPECT_FALSE(Has(65537, XML_ELEM_UNENDED | XML_ELEM_HAS_ERROR));
}

TEST_F(ParsedDoc, DeepUnendedNestingParsesInLinearTime) {
  // 200,000 unended levels, each with one complete child: a quadratic close would take
  // about 10^10 steps and not finish in the test's time.
  std::string text;
  for (int i = 0; i < 200000; ++i) text += "<a><b/>";
  Parse(text.c_str());
  // 200,000 a, 200,000 b and entry 0 give 400,001 entries. Every a is unended, so all entries end
  // up under entry 0, and the last b ends that list.
  ASSERT_EQ(doc.GetElementCount(), 400001);
  EXPECT_EQ(E(400000).m_nParent, 0);
  EXPECT_EQ(E(400000).m_nNextSibling, 0);
  EXPECT_EQ(E(1).m_nNextSibling, 2);
  EXPECT_EQ(U8(doc.GetStatus()), "Root element has sibling");
}

}  // namespace
