// Word cursor over a NUL-terminated document text, shared by the parser, the queries and the
// encoding sniffer.
#pragma once

#include "xml_text.h"

struct XmlTokenizer {
  int m_nWordStart = 0;  // first unit of the current word
  int m_nWordEnd = -1;   // last unit of the current word; m_nWordStart - 1 when empty
  int m_nNext = 0;       // where the next scan starts
  const XmlChar* m_pText = nullptr;
  int m_nMatchFlags = 0;  // only XML_FLAG_IGNORE_CASE is read
  int m_nTextLength = -1;  // units before the terminating NUL when known: scans then read
                           // the text in blocks
};

// Reads the next word from m_nNext; false at the end of the text.
bool XmlNextWord(XmlTokenizer& tok);

// True when the current word is the tag name `name`, or `name` up to one of " =/[]".
bool XmlNameMatches(const XmlTokenizer& tok, const XmlChar* name);

// The current word.
XmlString XmlWordText(const XmlTokenizer& tok);
