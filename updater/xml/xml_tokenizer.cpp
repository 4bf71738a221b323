/*
 * Provides the tokenizer's primitives: widening numbers and ASCII text to UTF-16, reading the word
 * at the tokenizer's position into its word bounds, comparing that word with a name, and copying
 * it out. A word is either a run of units up to a delimiter or one delimiter unit alone.
 */
#include "xml_tokenizer.h"

XmlString XmlIntToText(int number) {
  const std::string digits = std::to_string(number);
  return XmlString(digits.begin(), digits.end());
}

XmlString XmlAsciiText(const char* text) {
  return XmlString(text, text + std::char_traits<char>::length(text));
}

namespace {

bool IsWordDelimiter(XmlChar c) {
  switch (c) {
    case ' ': case '\t': case '\n': case '\r': case '<': case '>': case '=': case '\\':
    case '/': case '?': case '!': case '"': case '\'': case ';':
      return true;
    default:
      return false;
  }
}

bool EndsMatchedName(XmlChar c) {
  return c == 0 || c == ' ' || c == '=' || c == '/' || c == '[' || c == ']';
}

}  // namespace

bool XmlNextWord(XmlTokenizer& tok) {
  const XmlChar* text = tok.m_pText;
  int p = tok.m_nNext;
  while (XmlIsBlank(text[p])) ++p;
  tok.m_nWordStart = p;
  if (text[p] == 0) {
    tok.m_nWordEnd = p - 1;
    tok.m_nNext = p;
    return false;
  }
  int end = p + 1;
  // A delimiter is a word by itself, so "a=b" reads as a, =, b.
  if (!IsWordDelimiter(text[p])) {
    while (text[end] != 0 && !IsWordDelimiter(text[end])) ++end;
  }
  tok.m_nWordEnd = end - 1;
  tok.m_nNext = end;
  return true;
}

bool XmlNameMatches(const XmlTokenizer& tok, const XmlChar* name) {
  const XmlChar* word = tok.m_pText + tok.m_nWordStart;
  const int n = tok.m_nWordEnd - tok.m_nWordStart + 1;
  bool folding = (tok.m_nMatchFlags & XML_FLAG_IGNORE_CASE) != 0;
  // Folding covers ASCII letters only. An equal unit above 0x7F switches folding off for the rest
  // of the word.
  for (int k = 0; k < n; ++k) {
    const XmlChar a = word[k];
    const XmlChar b = name[k];
    if (b == 0) return false;  // the name is shorter than the word
    if (a == b) {
      if (a > 0x7F) folding = false;
      continue;
    }
    if (!folding || XmlFoldCase(a) != XmlFoldCase(b) || XmlFoldCase(a) < 'a' || XmlFoldCase(a) > 'z') {
      return false;
    }
  }
  // The name may go on past the word only with a unit that EndsMatchedName accepts. The word "xml"
  // matches the name "xml" but not "xmlns".
  return EndsMatchedName(name[n > 0 ? n : 0]);
}

XmlString XmlWordText(const XmlTokenizer& tok) {
  if (tok.m_nWordEnd < tok.m_nWordStart) return XmlString();
  return XmlString(tok.m_pText + tok.m_nWordStart, tok.m_pText + tok.m_nWordEnd + 1);
}
