/*
 * Builds the version labels' texts by padding the leading decimal number of a string.
 */
#include "version_text.h"

#include <cstdlib>

void PadVersionText(CString& text) {
  int n = _wtoi(text);
  if (n == 0) {
    text.Format(L"%d", n);
  } else if (n < 10) {  // 1..9 and every negative value
    text.Format(L"000%d", n);
  } else if (n < 100) {
    text.Format(L"00%d", n);
  } else if (n < 1000) {
    text.Format(L"0%d", n);
  } else {
    text.Format(L"%d", n);
  }
}

CString DeviceVersionText(unsigned int version) {
  CString text;
  // The hex digits are read back as decimal: 0xABC gives "abc", which _wtoi reads as 0, so the
  // label shows "0".
  text.Format(L"%x", version);
  PadVersionText(text);
  return text;
}
