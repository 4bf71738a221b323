// Declared encodings: the XML declaration and the Content-Type meta element of HTML.
#include <gtest/gtest.h>

#include "xml_sniffer.h"
#include "xml_test_util.h"

namespace {

TEST(XmlSniffer, FindsTheDeclaredEncoding) {
  // A declaration counts only before any element or other processing instruction; a mark, blanks
  // and comments may come first. Names and Content-Type compare without regard to case. In HTML
  // the search needs an html start tag and takes the first meta whose http-equiv is Content-Type.
  // It ends there, at a closed head, or at an error or unterminated node.
  const std::pair<const char*, const char*> cases[] = {
      {"<?xml version='1.0' encoding='windows-1252'?><r/>", "windows-1252"},
      {"<?XML Version='1.0' ENCODING='UTF-8'?>", "UTF-8"},
      {"<?xml version=\"1.0\" encoding = \"iso-8859-2\" standalone='yes'?>", "iso-8859-2"},
      {"\xEF\xBB\xBF<?xml version='1.0' encoding='x'?>", "x"},  // text before it does not hide it
      {"  <!-- c --><?xml version='1.0' encoding=latin1 ?>", "latin1"},
      {"<?xml version='1.0' encoding=latin1?>", "latin1?"},  // an unquoted value runs to a blank or '>'
      {"<?xml encoding='utf-8'?>", ""},  // the first attribute is passed over
      {"<?xml version='1.0' encoding?>", "encoding"},  // a name without value gives itself
      {"<?xml version='1.0' encoding=?>", ""},
      {"<?xml version='1.0'?>", ""},
      {"<?foo?><?xml version='1.0' encoding='x'?>", ""},  // only before any word was read
      {"<r/><?xml version='1.0' encoding='x'?>", ""},
      {"<!DOCTYPE html><html><head><meta http-equiv='Content-Type' content='text/html; charset=iso-8859-2'></head></html>",
       "iso-8859-2"},
      {"<HTML><META HTTP-EQUIV=\"content-type\" CONTENT=\"text/html;charset=utf-8\">", "utf-8"},
      {"<html><meta name='x' content='charset=a'><meta http-equiv='Content-Type' content='charset = koi8-r'>",
       "koi8-r"},
      {"<html><meta http-equiv='Content-Type' content='text/html'><meta http-equiv='Content-Type' content='charset=a'>",
       ""},
      {"<html><meta http-equiv='Content-Type'>", ""},
      {"<html><head></head><meta http-equiv='Content-Type' content='charset=a'>", ""},
      {"<body><meta http-equiv='Content-Type' content='charset=a'>", ""},
      {"<html>< x><meta http-equiv='Content-Type' content='charset=a'>", ""},
      {"<?xml version='1.0' encoding='unterminated", ""},  // an unterminated node ends the search
      {"<?xml version='1.0' encoding=\"", ""},
      {"", ""},
  };
  for (const auto& [text, encoding] : cases) {
    EXPECT_EQ(U8(XmlSniffEncoding(U16(text).c_str())), encoding) << text;
  }
}

// An unterminated quoted value runs to the end of the text, leaving m_nNext at its length, so a
// later search from there finds nothing.
TEST(XmlSniffer, UnterminatedQuotedValueStopsAtTheEndOfTheText) {
  const XmlString text = U16("tag a='open");
  XmlTokenizer tok;
  tok.m_pText = text.c_str();
  ASSERT_TRUE(XmlFindAttribute(tok, U16("a").c_str()));
  EXPECT_EQ(U8(XmlWordText(tok)), "open");
  EXPECT_EQ(tok.m_nNext, static_cast<int>(text.size()));
  EXPECT_FALSE(XmlFindAttribute(tok, U16("b").c_str()));
}

TEST(XmlSniffer, FindAttributeLeavesTheWordOnTheValue) {
  // XmlFindAttribute skips the tag name and leaves the word on the value: "1" unquoted, "two"
  // without its quotes, an empty value, or the bare name "c" itself. It stops at '>', so "e" is
  // not found, and the tag name is no attribute.
  const XmlString text = U16("tag a=1 b = 'two' c d=\"\" >e=5");
  const std::pair<const char*, const char*> cases[] = {
      {"a", "1"}, {"b", "two"}, {"c", "c"}, {"d", ""}, {"e", nullptr}, {"tag", nullptr},
  };
  for (const auto& [name, value] : cases) {
    XmlTokenizer tok;
    tok.m_pText = text.c_str();
    const bool found = XmlFindAttribute(tok, U16(name).c_str());
    EXPECT_EQ(found, value != nullptr) << name;
    if (found && value) {
      EXPECT_EQ(U8(XmlWordText(tok)), value) << name;
    }
  }
}

}  // namespace
