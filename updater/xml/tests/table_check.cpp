/*
 * Converts between UTF-8 test literals and the reader's UTF-16 text, and checks a parsed
 * document's element table for consistency. CheckTable first walks each parent's child list
 * through the first-child and next-sibling links, checking back-links, span order and that each
 * element sits in exactly one list. It then hands each element to CheckElement for its own span,
 * flags and tag lengths. Both report only the first fault found, as "element N: reason", and
 * return an empty string when none is found.
 */
#include <cstdio>
#include <vector>

#include "xml_test_util.h"

// Decodes without validating: the lead byte alone sets how many bytes follow, and a sequence cut
// off by the end of the string uses only the bytes left. For example, E2 82 AC gives 0x02, then
// 0x82, then 0x20AC.
XmlString U16(const std::string& utf8) {
  XmlString out;
  for (size_t i = 0; i < utf8.size();) {
    const unsigned char lead = static_cast<unsigned char>(utf8[i]);
    unsigned cp = lead;
    int more = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    // Shifting 0x3F right by the count keeps the lead's payload bits: 0x1F for one more byte, 0x0F
    // for two, 0x07 for three.
    if (more) cp = lead & (0x3F >> more);
    ++i;
    for (; more > 0 && i < utf8.size(); --more, ++i) cp = (cp << 6) | (static_cast<unsigned char>(utf8[i]) & 0x3F);
    if (cp >= 0x10000) {
      // Splits into a surrogate pair, e.g. 0x1F600 minus 0x10000 is 0xF600, giving high 0xD83D and
      // low 0xDE00.
      out += static_cast<XmlChar>(0xD800 | ((cp - 0x10000) >> 10));
      out += static_cast<XmlChar>(0xDC00 | (cp & 0x3FF));
    } else {
      out += static_cast<XmlChar>(cp);
    }
  }
  return out;
}

// Joins a high surrogate with a following low one into one code point, writes any other surrogate
// unit as text, then encodes by range into one to four bytes.
std::string U8(const XmlString& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned cp = text[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
      // For example, D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, and i skips the low
      // unit.
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[++i] - 0xDC00);
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04X", cp);
      out += escaped;
      continue;
    }
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }
  return out;
}

namespace {

std::string Fault(int index, const char* what) { return "element " + std::to_string(index) + ": " + what; }

// Any bit of m_nLevelFlags outside these makes CheckElement report a fault.
constexpr unsigned kKnownBits = XML_LEVEL_MASK | XML_ELEM_FIRST_CHILD | XML_ELEM_UNENDED | XML_ELEM_HAS_ERROR;

// Called only for elements CheckTable found in exactly one child list, so e.m_nParent has already
// been matched against an in-range parent index.
std::string CheckElement(const CXmlDoc& doc, int i, long long textLength) {
  const XmlElement& e = *doc.GetElement(i);
  const XmlString& text = doc.GetXml();
  const long long start = e.m_nStart;
  const long long end = start + e.m_nLength;
  const unsigned startTag = e.m_nTagLengths & XML_START_TAG_MASK;
  // The start-tag length sits in the low bits under XML_START_TAG_MASK and the end-tag length
  // above XML_END_TAG_SHIFT.
  const unsigned endTag = e.m_nTagLengths >> XML_END_TAG_SHIFT;
  // This span check comes first so that the text[start] index on the next line is within the text.
  if (start < 0 || end > textLength || e.m_nLength <= 0) return Fault(i, "span outside the text");
  if (text[static_cast<size_t>(start)] != '<') return Fault(i, "does not start at '<'");
  if ((e.m_nLevelFlags & ~kKnownBits) != 0) return Fault(i, "unknown flag bits");
  if (static_cast<long long>(startTag) + endTag > e.m_nLength) return Fault(i, "tags longer than the element");
  // An element marked unended must have no end-tag length and no children.
  if ((e.m_nLevelFlags & XML_ELEM_UNENDED) && (endTag != 0 || e.m_nFirstChild != 0)) {
    return Fault(i, "unended element with an end tag or children");
  }
  // A parent index of 0 is skipped, so children of element 0 get no span check against a parent.
  if (e.m_nParent != 0) {
    const XmlElement& p = *doc.GetElement(e.m_nParent);
    if (start < p.m_nStart || end > static_cast<long long>(p.m_nStart) + p.m_nLength) {
      return Fault(i, "span outside its parent's");
    }
  }
  if (doc.GetText(i).size() > static_cast<size_t>(e.m_nLength)) return Fault(i, "text longer than the element");
  return "";
}

}  // namespace

// Indexes run from 0 to count - 1, and GetElement(count) must be null so the table ends exactly
// there. Element 0 only owns a child list; its own span is never checked.
std::string CheckTable(const CXmlDoc& doc) {
  const int count = doc.GetElementCount();
  if (count < 1 || doc.GetElement(count) != nullptr) return "bad element count";
  const long long textLength = static_cast<long long>(doc.GetXml().size());
  // Counts, per index, how many child lists hold it; a valid table gives 1 for every index from 1
  // up.
  std::vector<int> seen(static_cast<size_t>(count), 0);
  for (int parent = 0; parent < count; ++parent) {
    const XmlElement& p = *doc.GetElement(parent);
    if (p.m_nFirstChild == 0) continue;
    if (p.m_nFirstChild <= 0 || p.m_nFirstChild >= count) return Fault(parent, "first child out of range");
    int previous = 0;
    long long previousEnd = 0;
    int child = p.m_nFirstChild;
    // A walk longer than count steps can only be a cycle, since no list can hold more distinct
    // elements than that.
    for (int steps = 0; child != 0; ++steps) {
      if (child <= 0 || child >= count || steps >= count) return Fault(parent, "child list out of range or cyclic");
      const XmlElement& c = *doc.GetElement(child);
      if (c.m_nParent != parent) return Fault(child, "parent link differs from the list it is in");
      if (previous != 0 && c.m_nPrevSibling != previous) return Fault(child, "previous-sibling link broken");
      // previousEnd starts at 0, so the first child only needs a non-negative start and each later
      // one must start at or after its sibling's end.
      if (c.m_nStart < previousEnd) return Fault(child, "overlaps or precedes its previous sibling");
      if (++seen[static_cast<size_t>(child)] != 1) return Fault(child, "in more than one child list");
      previous = child;
      previousEnd = static_cast<long long>(c.m_nStart) + c.m_nLength;
      child = c.m_nNextSibling;
    }
    // The first child's previous-sibling link must point to the last child. With children 2, 5 and
    // 7, element 2 holds 7; a single child points to itself.
    if (doc.GetElement(p.m_nFirstChild)->m_nPrevSibling != previous) return Fault(parent, "last-child link broken");
  }
  // The loop starts at 1 because element 0 is in no list.
  for (int i = 1; i < count; ++i) {
    if (seen[static_cast<size_t>(i)] != 1) return Fault(i, "in no child list");
    std::string fault = CheckElement(doc, i, textLength);
    if (!fault.empty()) return fault;
  }
  return "";
}
