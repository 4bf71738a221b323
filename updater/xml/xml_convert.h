// Conversion between encodings by name (Windows code pages through the system converters,
// UTF-32 by the reader's own rules).
#pragma once

#include <windows.h>

#include "xml_text.h"

struct XmlConversion {
  XmlString m_strTargetName;
  XmlString m_strSourceName;
  const void* m_pSource = nullptr;  // bytes, UTF-16 units or 32-bit units, by the source
  int m_nSourceUnits = 0;
  int m_nResultUnits = 0;           // in: room at the destination (0: only count); out: units
  BOOL m_bDefaultUsed = FALSE;      // set when a multibyte target substituted a character
};

// Converts conversion's source into destination (null: only count) and returns the number
// of target units, also stored in m_nResultUnits; 0 when the system refuses the conversion.
int XmlConvertText(XmlConversion& conversion, void* destination);
