// Navigation over the element table and the text content of an element.
#include <algorithm>

#include "xml_doc.h"
#include "xml_entities.h"
#include "xml_scanner.h"

// With m_nNavCurrent back at 0, the next FindElement starts again from the first child of record
// 0.
void CXmlDoc::ResetPosition() {
  m_nNavParent = 0;
  m_nNavCurrent = 0;
  m_nNavChild = 0;
  m_nNavKind = 0;
}

// Returns the first sibling after `after` whose tag name matches `name` under the document's
// flags. When `after` is 0, the search starts at the first child of `parent`. Returns 0 when
// nothing matches.
int CXmlDoc::FindNamedSibling(int parent, int after, const XmlChar* name) const {
  if (!Exists(parent) || !Exists(after)) return 0;
  int index = after != 0 ? Record(after).m_nNextSibling : Record(parent).m_nFirstChild;
  // A null or empty name takes the first candidate as it is, 0 included.
  if (name == nullptr || name[0] == 0) return index;
  XmlTokenizer tok;
  tok.m_pText = m_strXml.c_str();
  tok.m_nMatchFlags = m_nFlags;
  const int length = static_cast<int>(m_strXml.size());
  while (index != 0) {
    const XmlElement& element = Record(index);
    // The word just past the element's '<' is its tag name. Clamping keeps a table entry beyond
    // the text from moving the tokenizer past the end.
    tok.m_nNext = std::min(std::max(element.m_nStart + 1, 0), length);
    XmlNextWord(tok);
    if (XmlNameMatches(tok, name)) return index;
    index = element.m_nNextSibling;
  }
  return 0;
}

bool CXmlDoc::FindElement(const XmlChar* name) {
  // With no current element, navigation first settles on the first child of the record at
  // m_nNavParent.
  if (m_nNavCurrent == 0 && m_nCapacity > 0) {
    const int root = Record(m_nNavParent).m_nFirstChild;
    if (root != 0) {
      m_nNavParent = Record(root).m_nParent;
      m_nNavCurrent = root;
      m_nNavChild = 0;
      m_nNavKind = 1;
    }
  }
  // The search runs among the children of m_nNavCurrent after m_nNavChild. Each match becomes
  // m_nNavChild, so calling again with the same name moves on to the next match.
  const int found = FindNamedSibling(m_nNavCurrent, m_nNavChild, name);
  if (found == 0) return false;
  m_nNavCurrent = Record(found).m_nParent;
  m_nNavParent = Record(m_nNavCurrent).m_nParent;
  m_nNavChild = found;
  m_nNavKind = m_nNavCurrent != 0 ? 1 : 0;
  return true;
}

void CXmlDoc::IntoElement() {
  // Descends into the element last found: its children become the next FindElement's range,
  // starting from the first.
  if (m_nNavCurrent == 0 || m_nNavKind != 1) return;
  m_nNavParent = m_nNavCurrent;
  m_nNavCurrent = m_nNavChild;
  m_nNavChild = 0;
  // If nothing had been found, m_nNavCurrent becomes 0 and kind 0, so a second IntoElement returns
  // at once.
  m_nNavKind = m_nNavCurrent != 0 ? 1 : 0;
}

XmlString CXmlDoc::GetText(int index) const {
  if (!Exists(index)) return XmlString();
  const XmlElement& element = Record(index);
  // Only a leaf has text: an element with child elements gives the empty text.
  if (element.m_nFirstChild != 0) return XmlString();
  // Both tag lengths share one field: the start tag in the low bits, the end tag above
  // XML_END_TAG_SHIFT.
  const int startTag = static_cast<int>(element.m_nTagLengths & XML_START_TAG_MASK);
  const int endTag = static_cast<int>(element.m_nTagLengths >> XML_END_TAG_SHIFT);
  if (startTag == element.m_nLength) return XmlString();
  // The slice is clamped to the text: the table may be older than the text, or a tag may
  // have been longer than its field.
  const long long length = static_cast<long long>(m_strXml.size());
  // Example: m_nStart 10, start tag 5, end tag 6 and length 20 give content from offset 15, 9
  // units long.
  const long long from = std::clamp<long long>(static_cast<long long>(element.m_nStart) + startTag, 0, length);
  const long long count = std::clamp<long long>(
      static_cast<long long>(element.m_nLength) - endTag - startTag, 0, length - from);
  const XmlChar* text = m_strXml.c_str();
  const int contentStart = static_cast<int>(from);
  const int contentEnd = static_cast<int>(from + count);
  // A slice without any '<' is plain text and is decoded in one piece.
  if (std::find(text + contentStart, text + contentEnd, XmlChar('<')) == text + contentEnd) {
    return XmlDecodeEntities(contentEnd - contentStart, text + contentStart);
  }
  // Mixed content without child elements: text nodes decoded, CDATA taken as it is, comments,
  // processing instructions and malformed markup dropped.
  XmlString result;
  XmlTokenizer tok;
  tok.m_pText = text;
  tok.m_nNext = contentStart;
  tok.m_nMatchFlags = m_nFlags;
  XmlNode node;
  // Blank runs that reach a '<' scan as XML_NODE_WHITESPACE and are not added.
  while (tok.m_nNext < contentEnd && text[tok.m_nNext] != 0) {
    const int type = XmlScanNode(tok, node);
    if (type == XML_NODE_TEXT) {
      result += XmlDecodeEntities(node.m_nLength, text + node.m_nStart);
    } else if (type == XML_NODE_CDATA && node.m_nLength >= 12) {
      result.append(text + node.m_nStart + 9, static_cast<size_t>(node.m_nLength - 12));
    }
  }
  return result;
}
