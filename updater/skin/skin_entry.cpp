#include "skin_entry.h"

#include <climits>
#include <cwchar>

#include "xml_doc.h"

namespace {
// x + width as the layout means it, kept within the range of a coordinate.
LONG Extend(LONG origin, LONG extent) {
  const long long sum = static_cast<long long>(origin) + extent;
  if (sum > LONG_MAX) return LONG_MAX;
  if (sum < LONG_MIN) return LONG_MIN;
  return static_cast<LONG>(sum);
}
}  // namespace

CString GetXmlChildText(CXmlDoc& doc, const CString& parent, const CString& child) {
  doc.ResetPosition();
  // Each round enters one level deeper, so the element count bounds the rounds.
  for (int round = 0; round <= doc.GetElementCount(); ++round) {
    if (!doc.FindElement(parent)) return CString();
    doc.IntoElement();
    if (doc.FindElement(child)) return CString(doc.GetText(doc.GetNavChild()));
  }
  return CString();
}

BOOL ParseSkinRect(const CString& value, SkinEntry& entry) {
  const int firstComma = value.Find(L',');
  const CString rest = firstComma < 0 ? value : value.Mid(firstComma + 1);
  int numbers[4] = {entry.rect.left, entry.rect.top, entry.rect.right, entry.rect.bottom};
  std::swscanf(rest, L"%d,%d,%d,%d", &numbers[0], &numbers[1], &numbers[2], &numbers[3]);
  entry.rect = RECT{numbers[0], numbers[1], Extend(numbers[0], numbers[2]), Extend(numbers[1], numbers[3])};
  entry.bChecked = rest.Find(L"TRUE") >= 0;
  const int lastComma = rest.ReverseFind(L',');
  if (lastComma < 0) {
    entry.strText.Empty();
  } else {
    const CString head = rest.Left(lastComma);
    entry.strText = head.Mid(head.ReverseFind(L',') + 1);
  }
  return TRUE;
}
