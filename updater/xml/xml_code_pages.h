// Encoding names to Windows code pages.
#pragma once

#include "xml_text.h"

enum : int { XML_CODE_PAGE_UTF32 = 65005 };

// The Windows code page of an encoding name: 0 (the ANSI code page) for an empty name,
// 65005 for a name that starts with "UTF-32", -1 for a name the table does not hold.
int XmlCodePageFromName(const XmlString& name);
