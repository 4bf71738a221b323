// The node scanner: reads one node (tag, text, comment, ...) of a document text.
#pragma once

#include "xml_tokenizer.h"

enum : int {
  XML_NODE_END_TAG = 0,
  XML_NODE_ELEMENT = 1,
  XML_NODE_TEXT = 2,
  XML_NODE_WHITESPACE = 4,
  XML_NODE_CDATA = 8,
  XML_NODE_PI = 16,
  XML_NODE_COMMENT = 32,
  XML_NODE_DOCTYPE = 64,
  XML_NODE_ERROR = -1,
  XML_NODE_END = -2,
};

enum : int { XML_NODE_EMPTY_TAG = 0x10000 };  // the start tag ends with "/>"

struct XmlNode {
  int m_nType = XML_NODE_END;
  int m_nStart = 0;
  int m_nLength = 0;
  int m_nNodeFlags = 0;
  XmlString m_strName;  // tag name, processing-instruction target or error text; after a
                        // text, blanks or an end tag it may still hold an earlier name
};

// Scans the node at tok.m_nNext into node, moves m_nNext past it and returns its type.
// An end tag's name is left in the tokenizer's word bounds.
int XmlScanNode(XmlTokenizer& tok, XmlNode& node);
