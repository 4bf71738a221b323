/*
 * Maps an encoding name to a Windows code page through a hashed table of packed text entries, with
 * matching done on a case-folded copy of the name.
 */
#include "xml_code_pages.h"

#include "xml_tables.h"

int XmlCodePageFromName(const XmlString& name) {
  if (name.empty()) return 0;
  // The UTF-32 prefix is compared before folding, so only this exact case matches.
  if (name.compare(0, 6, XML_TEXT("UTF-32")) == 0) return XML_CODE_PAGE_UTF32;
  // Longer names cannot match, since entry lengths have only two digits.
  if (name.size() >= 100) return -1;
  XmlString key(name);
  unsigned sum = 0;
  for (XmlChar& c : key) {
    c = XmlFoldCase(c);
    sum += c;
  }
  // Bucket entries: two digits of name length, five digits of code page, the name.
  for (const XmlChar* entry = kXmlCodePageBuckets[sum % kXmlCodePageBucketCount]; *entry != 0;) {
    const size_t length = static_cast<size_t>((entry[0] - '0') * 10 + (entry[1] - '0'));
    const XmlChar* entryName = entry + 7;
    if (length == key.size() && key.compare(0, length, entryName, length) == 0) {
      int page = 0;
      for (int k = 2; k < 7; ++k) page = page * 10 + (entry[k] - '0');
      return page;
    }
    entry = entryName + length;
  }
  return -1;
}
