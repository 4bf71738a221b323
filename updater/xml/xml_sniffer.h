// Finds the encoding a document declares: in its XML declaration, or in the Content-Type meta
// element of an HTML head.
#pragma once

#include "xml_tokenizer.h"

// The declared encoding name, or the empty text.
XmlString XmlSniffEncoding(const XmlChar* text);

// Reads the attributes of the tag at the tokenizer's position (the first name is passed over:
// callers start at the tag name). True when `name` was found: the tokenizer's word is its
// value, or the name itself when it has no value.
bool XmlFindAttribute(XmlTokenizer& tok, const XmlChar* name);
