// Character entities of element texts.
#pragma once

#include "xml_text.h"

// The `length` units at `text` with their character entities (the named entities of
// HTML 4.01 and "apos", decimal and hexadecimal references) replaced. Never longer than the
// input; anything that is not a valid entity is copied as it stands.
XmlString XmlDecodeEntities(int length, const XmlChar* text);

// Value of a named entity (name folded to lower case, `length` units); 0 when unknown.
int XmlEntityValue(const XmlChar* name, int length);
