// Helpers shared by the reader's tests: UTF-8 literals in, readable UTF-8 out, and the
// consistency check of a parsed element table.
#pragma once

#include <string>

#include "xml_doc.h"

// UTF-8 to the reader's UTF-16.
XmlString U16(const std::string& utf8);
// UTF-16 to UTF-8; an unpaired surrogate shows as \uXXXX.
std::string U8(const XmlString& text);

// Checks the element table of a parsed document: every link consistent, every element once in
// its parent's child list, every span inside the text and inside its parent's span, texts
// readable. Returns what is wrong, or "" when nothing is.
std::string CheckTable(const CXmlDoc& doc);
