/*
 * Finds the encoding a document declares by scanning it node by node with XmlScanNode and reading
 * words inside tags with one shared tokenizer. An XML declaration processing instruction yields
 * its encoding attribute. Otherwise the first element must be html, and inside it a meta element
 * with http-equiv Content-Type yields the charset in its content value. The word readers move the
 * tokenizer's position and word bounds, so the sniffing loop puts the position back at each node's
 * end before scanning the next one. Names are compared ignoring case.
 */
#include "xml_sniffer.h"

#include "xml_scanner.h"

namespace {

enum class Word { End, TagEnd, Quoted, Equals, Plain };

// One word of a tag for XmlFindAttribute; sets the tokenizer's word bounds and position.
Word ReadTagWord(XmlTokenizer& tok, bool isValue) {
  // Returns End at the NUL and TagEnd at '>', '/' or '?', each with an empty word and the position
  // left on that unit. A quoted word is what lies inside the quotes, and the position moves past
  // the closing quote.
  const XmlChar* text = tok.m_pText;
  int p = tok.m_nNext;
  while (XmlIsBlank(text[p])) ++p;
  tok.m_nWordStart = p;
  tok.m_nWordEnd = p - 1;
  tok.m_nNext = p;
  const XmlChar c = text[p];
  if (c == 0) return Word::End;
  if (c == '"' || c == '\'') {
    int close = p + 1;
    while (text[close] != 0 && text[close] != c) ++close;
    tok.m_nWordStart = p + 1;
    tok.m_nWordEnd = close - 1;
    tok.m_nNext = text[close] != 0 ? close + 1 : close;  // an unclosed quote stops at the end
    return Word::Quoted;
  }
  if (c == '>' || c == '/' || c == '?') return Word::TagEnd;
  int end = p + 1;
  // Outside a value, a '=' is a word by itself and a name stops at '=', '/' or '?'. A value runs
  // to a blank or '>', so content=text/html reads as a name, then "=", then "text/html".
  if (c != '=' || isValue) {
    for (; text[end] != 0; ++end) {
      const XmlChar d = text[end];
      if (XmlIsBlank(d) || d == '>') break;
      if (!isValue && (d == '=' || d == '/' || d == '?')) break;
    }
  }
  tok.m_nWordEnd = end - 1;
  tok.m_nNext = end;
  return c == '=' && !isValue ? Word::Equals : Word::Plain;
}

bool MatchesAt(XmlTokenizer& tok, int from, const XmlChar* name) {
  tok.m_nNext = from;
  XmlNextWord(tok);
  return XmlNameMatches(tok, name);
}

// The charset of a meta element's content value ("text/html; charset=utf-8").
XmlString CharsetOf(XmlTokenizer& tok) {
  const int valueEnd = tok.m_nWordEnd;
  tok.m_nNext = tok.m_nWordStart;
  int seen = 0;  // 1 after "charset", 2 after "charset" "="
  // Example: "text/html; charset=utf-8" reads as the words text, /, html, ;, charset, = and utf-8,
  // and the word after "charset" "=" is returned. Any other word in between resets the count.
  while (XmlNextWord(tok) && tok.m_nWordStart <= valueEnd) {
    if (seen == 2) return XmlWordText(tok);
    if (seen == 1 && XmlNameMatches(tok, XML_TEXT("="))) {
      seen = 2;
    } else {
      seen = XmlNameMatches(tok, XML_TEXT("charset")) ? 1 : 0;
    }
  }
  return XmlString();
}

}  // namespace

bool XmlFindAttribute(XmlTokenizer& tok, const XmlChar* name) {
  bool firstName = true;
  bool valueNext = false;
  bool matched = false;
  int matchStart = 0;
  int matchEnd = -1;
  for (;;) {
    const Word word = ReadTagWord(tok, valueNext);
    // Once the name has matched, one more word decides. A '=' makes the following word the value,
    // returned even when it is empty at the tag's end. Any other word means the attribute has no
    // value, and the name's bounds are put back.
    if (matched) {
      if (valueNext) return true;  // its value (empty at the end of the tag or text)
      if (word == Word::Equals) {
        valueNext = true;
        continue;
      }
      tok.m_nWordStart = matchStart;
      tok.m_nWordEnd = matchEnd;
      return true;
    }
    if (word == Word::End || word == Word::TagEnd) return false;
    if (word == Word::Equals) {
      valueNext = true;
      continue;
    }
    if (valueNext || word == Word::Quoted) {  // a value, never a name
      valueNext = false;
      continue;
    }
    if (firstName) {
      firstName = false;
    } else if (XmlNameMatches(tok, name)) {
      matched = true;
      matchStart = tok.m_nWordStart;
      matchEnd = tok.m_nWordEnd;
    }
  }
}

XmlString XmlSniffEncoding(const XmlChar* text) {
  XmlTokenizer tok;
  tok.m_pText = text;
  tok.m_nMatchFlags = XML_FLAG_IGNORE_CASE;
  bool insideHtml = false;
  XmlNode node;
  for (;;) {
    const int type = XmlScanNode(tok, node);
    const int nodeEnd = tok.m_nNext;
    switch (type) {
      case XML_NODE_PI:
        // Only a PI met while m_nWordStart is still 0 counts as the declaration. MatchesAt,
        // element nodes and end tag nodes all move the word start off 0, so later PIs are passed
        // over. The attribute search continues right after the word xml.
        if (tok.m_nWordStart == 0 && MatchesAt(tok, node.m_nStart + 2, XML_TEXT("xml"))) {
          return XmlFindAttribute(tok, XML_TEXT("encoding")) ? XmlWordText(tok) : XmlString();
        }
        break;
      case XML_NODE_END_TAG:
        if (XmlNameMatches(tok, XML_TEXT("head"))) return XmlString();
        break;
      case XML_NODE_ELEMENT:
        if (!insideHtml) {
          // The first element must be html; any other first element means no encoding.
          if (!MatchesAt(tok, node.m_nStart + 1, XML_TEXT("html"))) return XmlString();
          insideHtml = true;
        } else if (MatchesAt(tok, node.m_nStart + 1, XML_TEXT("meta"))) {
          // Both attribute searches restart at the tag name, because XmlFindAttribute passes over
          // the first word.
          tok.m_nNext = node.m_nStart + 1;
          if (XmlFindAttribute(tok, XML_TEXT("http-equiv")) && XmlNameMatches(tok, XML_TEXT("Content-Type"))) {
            tok.m_nNext = node.m_nStart + 1;
            return XmlFindAttribute(tok, XML_TEXT("content")) ? CharsetOf(tok) : XmlString();
          }
        }
        break;
      case XML_NODE_ERROR:
      case XML_NODE_END:
        return XmlString();
      default:
        break;
    }
    // Restores the position that MatchesAt and XmlFindAttribute moved inside the tag.
    tok.m_nNext = nodeEnd;
  }
}
