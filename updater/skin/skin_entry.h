// Reading the skin files: a key's text inside their MAIN element, and the layout entry
// "name,x,y,width,height,text,flag" of a control.
#pragma once

#include <windows.h>

#include "../framework/wide_string.h"

class CXmlDoc;

struct SkinEntry {
  RECT rect{0, 0, 0, 0};  // dialog client coordinates
  CString strText;        // a button's tooltip text
  BOOL bChecked = FALSE;  // "TRUE" occurs in the entry
};

// The text of the first element child inside the first element parent below the root;
// when that parent lacks child, the search goes on in a parent inside it, one level deeper
// each time. "" when nothing is found.
CString GetXmlChildText(CXmlDoc& doc, const CString& parent, const CString& child);

// Parses a layout entry into entry (which the caller makes fresh); always TRUE. Fields not
// read stay as they were; right and bottom become x + width and y + height.
BOOL ParseSkinRect(const CString& value, SkinEntry& entry);
