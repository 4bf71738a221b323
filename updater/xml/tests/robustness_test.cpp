// Every prefix of a document that uses every kind of node parses into a consistent table whose
// texts can all be read.
#include <gtest/gtest.h>

#include "xml_test_util.h"

namespace {

// One text with a mark, a declaration, and a DOCTYPE with '>' inside quotes and a comment. It adds
// unquoted and bare attributes, entities, CDATA, malformed tags, mismatched and unended elements,
// and non-ASCII names. It ends inside an open comment.
const char kTricky[] =
    "\xEF\xBB\xBF<?xml version='1.0' encoding='utf-8'?>\n"
    "<!DOCTYPE r [<!ENTITY e 'v>'><!-- > --><?p x?>]>\n"
    "<r a='1>' b=\"2\" c=d e>\n"
    "  <MAIN><BASE>base.bmp &amp; &#x1F600;&#65;</BASE><K/><K >x<!-- c -->y</K></MAIN>\n"
    "  <![CDATA[<not> &amp;]]>< bad><!x><!-y><![z>\n"
    "  <a[1]><b><c/></a><d></x>&unknown;&#xD800;\n"
    "  <ü attr='é'>text</ü><e/><f></F></r>\n"
    "<after/><!-- open";

TEST(XmlRobustness, EveryPrefixGivesAConsistentTable) {
  const XmlString full = U16(kTricky);
  for (int flags : {0, static_cast<int>(XML_FLAG_IGNORE_CASE)}) {
    CXmlDoc doc;
    doc.SetFlags(flags);
    // Cutting the text after every unit, once without and once with the ignore-case flag, stops
    // parsing at every point a node can be cut off. The MAIN walk and the GetText calls need only
    // return.
    for (size_t n = 0; n <= full.size(); ++n) {
      doc.SetXml(full.substr(0, n));
      doc.Parse();
      ASSERT_EQ(CheckTable(doc), "") << "prefix of " << n << " units";
      doc.ResetPosition();
      while (doc.FindElement(XML_TEXT("MAIN"))) doc.IntoElement();
      for (int i = 0; i < doc.GetElementCount(); ++i) doc.GetText(i);
    }
  }
}

TEST(XmlRobustness, EmbeddedNulEndsTheText) {
  // The NUL ends the text, so "</r><b/>" is never read and r stays unended. The table holds entry
  // 0, r and a.
  XmlString text = U16("<r><a>x</a>");
  text += XmlChar(0);
  text += U16("</r><b/>");
  CXmlDoc doc;
  doc.SetXml(text);
  EXPECT_FALSE(doc.Parse());
  EXPECT_EQ(CheckTable(doc), "");
  EXPECT_EQ(doc.GetElementCount(), 3);
}

}  // namespace
