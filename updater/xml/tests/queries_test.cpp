// Navigation and element texts, as the skin loader uses them.
#include <gtest/gtest.h>

#include "xml_test_util.h"

namespace {

// Load parses without checking the result, so malformed texts still give a table to query. Find
// and IntoElement share one position: current element, parent and matched child.
class Queries : public ::testing::Test {
 protected:
  void Load(const char* text) {
    doc.SetXml(U16(text));
    doc.Parse();
  }
  bool Find(const char* name) { return doc.FindElement(U16(name).c_str()); }
  std::string ChildText() { return U8(doc.GetText(doc.GetNavChild())); }
  // The skin loader's lookup: MAIN under the root, then deeper MAINs until the key is found.
  std::string Lookup(const char* parent, const char* child) {
    doc.ResetPosition();
    while (Find(parent)) {
      doc.IntoElement();
      if (Find(child)) return ChildText();
    }
    return "";
  }
  CXmlDoc doc;
};

// After a reset the current element is the root, 1, and Find sets the child to the matched MAIN.
// IntoElement shifts the position: the root becomes the parent, MAIN becomes current, and no child
// is chosen yet.
TEST_F(Queries, FindsKeyUnderMainOfTheRoot) {
  Load("<skin><MAIN><BASE>base.bmp</BASE></MAIN></skin>");
  doc.ResetPosition();
  ASSERT_TRUE(Find("MAIN"));
  EXPECT_EQ(doc.GetNavCurrent(), 1);
  EXPECT_EQ(doc.GetNavChild(), 2);
  doc.IntoElement();
  EXPECT_EQ(doc.GetNavParent(), 1);
  EXPECT_EQ(doc.GetNavCurrent(), 2);
  EXPECT_EQ(doc.GetNavChild(), 0);
  ASSERT_TRUE(Find("BASE"));
  EXPECT_EQ(ChildText(), "base.bmp");
}

// Find searches only below the current element, which is the root after a reset, so the root's own
// name never matches.
TEST_F(Queries, RootItselfIsNeverMatched) {
  Load("<MAIN><BASE>base.bmp</BASE></MAIN>");
  doc.ResetPosition();
  EXPECT_FALSE(Find("MAIN"));
  EXPECT_EQ(Lookup("MAIN", "BASE"), "");
}

// A second Find resumes after the child already matched and so reaches the later K past X. When no
// further K exists, both child and current stay where they were.
TEST_F(Queries, RepeatedFindTakesTheNextSiblingThenKeepsThePosition) {
  Load("<r><K>1</K><X/><K>2</K></r>");
  doc.ResetPosition();
  ASSERT_TRUE(Find("K"));
  EXPECT_EQ(ChildText(), "1");
  ASSERT_TRUE(Find("K"));
  EXPECT_EQ(ChildText(), "2");
  const int child = doc.GetNavChild();
  EXPECT_FALSE(Find("K"));
  EXPECT_EQ(doc.GetNavChild(), child);
  EXPECT_EQ(doc.GetNavCurrent(), 1);
}

TEST_F(Queries, KeyMissingInMainIsSoughtInNestedMain) {
  Load("<s><MAIN><A>a</A><MAIN><B>b</B><MAIN><C> c </C></MAIN></MAIN></MAIN></s>");
  EXPECT_EQ(Lookup("MAIN", "A"), "a");
  EXPECT_EQ(Lookup("MAIN", "B"), "b");
  EXPECT_EQ(Lookup("MAIN", "C"), " c ");  // nothing trimmed
  EXPECT_EQ(Lookup("MAIN", "D"), "");
  EXPECT_EQ(Lookup("main", "A"), "");  // case matters
}

// The query name is cut at '/', '[' or a blank but must match the whole element name, so "BAS"
// fails. A nonzero second argument resumes after that child.
TEST_F(Queries, NameMatchesUpToSlashBracketOrBlank) {
  Load("<r><BASE>x</BASE></r>");
  EXPECT_EQ(doc.FindNamedSibling(1, 0, U16("BASE/x").c_str()), 2);
  EXPECT_EQ(doc.FindNamedSibling(1, 0, U16("BASE[2]").c_str()), 2);
  EXPECT_EQ(doc.FindNamedSibling(1, 0, U16("BAS").c_str()), 0);
  EXPECT_EQ(doc.FindNamedSibling(1, 0, U16("").c_str()), 2);  // no name: the first child
  EXPECT_EQ(doc.FindNamedSibling(1, 2, nullptr), 0);
  EXPECT_EQ(doc.FindNamedSibling(99, 0, U16("BASE").c_str()), 0);  // no such element
}

// Without SetXml the table has only entry 0. Navigation stays at 0, and GetText gives an empty
// string for any index, in range or not.
TEST_F(Queries, UnloadedDocumentFindsNothing) {
  doc.ResetPosition();
  EXPECT_FALSE(Find("MAIN"));
  doc.IntoElement();
  EXPECT_EQ(doc.GetNavCurrent(), 0);
  EXPECT_EQ(U8(doc.GetText(0)), "");
  EXPECT_EQ(U8(doc.GetText(5)), "");
}

struct TextCase {
  const char* xml;
  const char* text;
};

// GetText decodes character data placed directly in the element. Comments and processing
// instructions drop out, and CDATA is kept verbatim. Unknown or malformed entities stay as
// written. Text stops at a stray '<', so "a < b" gives "a ". A child element or an unended element
// yields nothing.
TEST_F(Queries, TextOfAnElement) {
  const TextCase cases[] = {
      {"<K/>", ""},
      {"<K></K>", ""},
      {"<K><C/>x</K>", ""},
      {"<K>a &amp; b &lt;c&gt;</K>", "a & b <c>"},
      {"<K>&AMP;</K>", "&"},
      {"<K>&#65;&#x42;&#X43;</K>", "ABC"},
      {"<K>&#x1F600;</K>", "\xF0\x9F\x98\x80"},
      {"<K>&#0;</K>", "&#0;"},
      {"<K>&nosuch;</K>", "&nosuch;"},
      {"<K>&abcdefghij;</K>", "&abcdefghij;"},
      {"<K>AT&T</K>", "AT&T"},
      {"<K>x<!-- c -->y</K>", "xy"},
      {"<K><![CDATA[<v>&amp;]]></K>", "<v>&amp;"},
      {"<K><![CDATA[]]></K>", ""},
      {"<K><?p d?>z</K>", "z"},
      {"<K>a < b</K>", "a "},
      {"<K> <!-- c --> x &lt; </K>", " x < "},
      {"<K>unended", ""},
      {"<K>caf\xC3\xA9 &eacute;&Eacute;&rarr;&apos;</K>", "caf\xC3\xA9 \xC3\x89\xC3\x89\xE2\x87\x92'"},
  };
  for (const TextCase& c : cases) {
    Load(c.xml);
    EXPECT_EQ(U8(doc.GetText(1)), c.text) << c.xml;
  }
}

// The parse's spans survive a SetXml without a new Parse. Reads are limited to the new, shorter
// text, so neither K nor its text can be reached.
TEST_F(Queries, TextIsClampedToATextThatChangedAfterTheParse) {
  Load("<r><K>long text here</K></r>");
  doc.SetXml(U16("<r>"));
  EXPECT_EQ(U8(doc.GetText(2)), "");
  doc.ResetPosition();
  EXPECT_FALSE(Find("K"));
}

}  // namespace
