// The two generated lookup tables (tools/gen_tables.py writes xml_entity_table.cpp and
// xml_code_page_table.cpp). Each bucket is one string of entries; an empty bucket is "".
#pragma once

#include "xml_text.h"

// Entry: one digit of name length, four digits of value, the name (lower case).
extern const int kXmlEntityBucketCount;
extern const XmlChar* const kXmlEntityBuckets[];

// Entry: two digits of name length, five digits of code page, the name (lower case).
extern const int kXmlCodePageBucketCount;
extern const XmlChar* const kXmlCodePageBuckets[];
