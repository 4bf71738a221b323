// CXmlDoc's parse: one pass of the node scanner over the text, matching end tags to the open
// elements on a stack and recording every element in the table. It never stops at an error:
// errors become flags, and the first one becomes the status text.
#include <algorithm>
#include <memory>
#include <new>

#include "xml_doc.h"
#include "xml_scanner.h"

// Slots 0 to depth - 1 hold the start tags of the open elements, outermost first; the top
// slot is the one the next node is scanned into.
struct XmlParseStack {
  std::unique_ptr<XmlNode[]> m_pNodes;
  int m_nSlots = 0;
  int m_nTop = -1;
};

namespace {

void XmlGrowParseStack(XmlParseStack& stack) {
  ++stack.m_nTop;
  if (stack.m_nTop < stack.m_nSlots) return;
  const int slots = stack.m_nSlots * 2 + 6;
  auto nodes = std::make_unique<XmlNode[]>(slots);
  std::move(stack.m_pNodes.get(), stack.m_pNodes.get() + stack.m_nSlots, nodes.get());
  stack.m_pNodes = std::move(nodes);
  stack.m_nSlots = slots;
}

// Lengths that do not fit their fields are cut to the field, so they never spill into the
// neighbouring bits; queries clamp what they cut out to the text.
unsigned StartTagBits(int length) { return static_cast<unsigned>(length) & XML_START_TAG_MASK; }
unsigned EndTagBits(int length) {
  return (static_cast<unsigned>(length) & XML_END_TAG_MASK) << XML_END_TAG_SHIFT;
}

// True when the end tag in the word bounds closes the element of this name: the same name
// decides at once, anything else goes by the name rules.
bool ClosesName(const XmlTokenizer& tok, const XmlString& name) {
  const size_t n = static_cast<size_t>(tok.m_nWordEnd - tok.m_nWordStart + 1);
  const XmlChar* word = tok.m_pText + tok.m_nWordStart;
  if (n == name.size() && std::equal(word, word + n, name.data())) return true;
  return XmlNameMatches(tok, name.c_str());
}

// The most common node of all, "</name>" right after the text position with the name of the
// innermost open element, read as the scanner would read it (the name holds no unit that
// ends a name, so the scanner's name would be the same); false for anything else.
bool ScanPlainEndTag(XmlTokenizer& tok, XmlNode& node, const XmlString& innermost) {
  const int s = tok.m_nNext;
  const XmlChar* t = tok.m_pText + s;
  const int n = static_cast<int>(innermost.size());
  if (t[0] != '<' || t[1] != '/') return false;
  for (int k = 0; k < n; ++k) {
    if (t[2 + k] != innermost[static_cast<size_t>(k)]) return false;  // stops at the NUL too
  }
  if (t[2 + n] != '>') return false;
  node.m_nType = XML_NODE_END_TAG;
  node.m_nStart = s;
  node.m_nLength = n + 3;
  node.m_nNodeFlags = 0;
  tok.m_nWordStart = s + 2;
  tok.m_nWordEnd = s + 1 + n;
  tok.m_nNext = s + n + 3;
  return true;
}

}  // namespace

CXmlDoc::CXmlDoc() { Parse(); }

CXmlDoc::~CXmlDoc() = default;

bool CXmlDoc::Parse() {
  const XmlString loadStatus = m_strStatus;
  try {
    return ParseTable();
  } catch (const std::bad_alloc&) {
    // No room for the table or the parse stack: no element at all, as for a document that
    // could not be read.
    ResetPosition();
    m_nNextFree = 0;
    if (m_nCapacity > 0) Record(0) = XmlElement{};
    m_strStatus = loadStatus.empty() ? XmlOutOfMemoryText() : loadStatus + XML_TEXT(" ") + XmlOutOfMemoryText();
    return false;
  }
}

bool CXmlDoc::ParseTable() {
  const XmlString loadStatus = m_strStatus;
  ResetPosition();
  const int length = static_cast<int>(m_strXml.size());
  m_nNextFree = 1;
  GrowElements(length / 64 + 8);
  Record(0) = XmlElement{};
  if (length > 0) {
    XmlTokenizer tok;
    tok.m_pText = m_strXml.c_str();
    tok.m_nMatchFlags = m_nFlags;
    tok.m_nTextLength = length;
    const int first = ParseElement(tok);
    Record(0).m_nLength = length;
    if (first < 1) {
      m_strStatus = XmlAsciiText("No root element");
    } else {
      Record(0).m_nFirstChild = first;
      if (Record(first).m_nNextSibling != 0) m_strStatus = XmlAsciiText("Root element has sibling");
    }
  } else {
    m_strStatus = XmlAsciiText("Empty document");
  }
  ResetPosition();
  if (!loadStatus.empty()) {
    m_strStatus = m_strStatus.empty() ? loadStatus : loadStatus + XML_TEXT(" ") + m_strStatus;
  }
  const XmlElement& doc = Record(0);
  return m_nCapacity > 0 && (doc.m_nLevelFlags & XML_DOC_ILL_FORMED) == 0 && doc.m_nFirstChild != 0 &&
         Record(doc.m_nFirstChild).m_nNextSibling == 0;
}

int CXmlDoc::ParseElement(XmlTokenizer& tok) {
  m_strStatus.clear();
  int parent = 0;  // innermost open element, 0 for the document
  int depth = 0;
  int first = 0;
  XmlParseStack stack;
  XmlGrowParseStack(stack);
  for (;;) {
    XmlNode& node = stack.m_pNodes[stack.m_nTop];
    const bool plainEnd = depth > 0 && ScanPlainEndTag(tok, node, stack.m_pNodes[depth - 1].m_strName);
    const int type = plainEnd ? XML_NODE_END_TAG : XmlScanNode(tok, node);
    if (type == XML_NODE_ELEMENT) {
      const int index = m_nNextFree;
      if (index == m_nCapacity) GrowElements(0);
      m_nNextFree = index + 1;
      if (first == 0) first = index;
      XmlElement& element = Record(index);
      XmlElement& owner = Record(parent);
      element.m_nParent = parent;
      element.m_nNextSibling = 0;
      element.m_nFirstChild = 0;
      element.m_nStart = node.m_nStart;
      element.m_nLength = node.m_nLength;
      element.m_nTagLengths = StartTagBits(node.m_nLength);
      element.m_nLevelFlags = static_cast<unsigned>(depth) & XML_LEVEL_MASK;
      if (owner.m_nFirstChild == 0) {
        owner.m_nFirstChild = index;
        element.m_nPrevSibling = index;
        element.m_nLevelFlags |= XML_ELEM_FIRST_CHILD;
      } else {
        XmlElement& firstChild = Record(owner.m_nFirstChild);
        Record(firstChild.m_nPrevSibling).m_nNextSibling = index;
        element.m_nPrevSibling = firstChild.m_nPrevSibling;
        firstChild.m_nPrevSibling = index;
      }
      if ((node.m_nNodeFlags & XML_NODE_EMPTY_TAG) == 0) {  // stays open; its slot keeps its name
        ++depth;
        parent = index;
        XmlGrowParseStack(stack);
      }
    } else if (type == XML_NODE_END_TAG) {
      const int endStart = node.m_nStart;
      const int endLength = node.m_nLength;
      int slot = depth - 1;
      int open = parent;
      while (!plainEnd && slot >= 0 && !ClosesName(tok, stack.m_pNodes[slot].m_strName)) {
        --slot;
        open = Record(open).m_nParent;
      }
      if (slot >= 0) {
        XmlElement& element = Record(open);
        element.m_nLength = endStart + endLength - element.m_nStart;
        element.m_nTagLengths = (element.m_nTagLengths & XML_START_TAG_MASK) | EndTagBits(endLength);
        if (slot + 1 < depth) CloseUnended(stack, depth, parent, slot + 1, &tok, endStart);
        --depth;
        --stack.m_nTop;
        parent = Record(open).m_nParent;
      } else {
        Record(0).m_nLevelFlags |= XML_DOC_ILL_FORMED;
        Record(parent).m_nLevelFlags |= XML_ELEM_HAS_ERROR;
        if (m_strStatus.empty()) {
          m_strStatus = XmlAsciiText("No start tag for end tag '") + XmlWordText(tok) + XmlAsciiText("' at offset ") +
                        XmlIntToText(endStart);
        }
      }
    } else if (type == XML_NODE_ERROR) {
      Record(0).m_nLevelFlags |= XML_DOC_ILL_FORMED;
      Record(parent).m_nLevelFlags |= XML_ELEM_HAS_ERROR;
      if (m_strStatus.empty()) m_strStatus = node.m_strName;
    } else if (type == XML_NODE_END) {
      CloseUnended(stack, depth, parent, 0, nullptr, 0);
      return first;
    }
  }
}

// Closes the open elements deeper than toDepth as not ended. Each one's children move up to
// its parent right after it, so in the end every child of the closed elements follows the
// outermost closed one in the list of the element that stays open. The lists are spliced
// innermost first and the parent links set once at the end, which keeps this linear however
// deep the nesting.
void CXmlDoc::CloseUnended(XmlParseStack& stack, int& depth, int& parent, int toDepth,
                           const XmlTokenizer* endTag, int endTagStart) {
  if (depth <= toDepth) return;
  Record(0).m_nLevelFlags |= XML_DOC_ILL_FORMED;
  if (m_strStatus.empty()) {
    const XmlString& name = stack.m_pNodes[depth - 1].m_strName;
    const XmlString start = XmlIntToText(Record(parent).m_nStart);
    if (endTag != nullptr) {
      m_strStatus = XmlAsciiText("End tag '") + XmlWordText(*endTag) + XmlAsciiText("' at offset ") +
                    XmlIntToText(endTagStart + 1) + XmlAsciiText(" does not match start tag '") + name +
                    XmlAsciiText("' at offset ") + start;
    } else {
      m_strStatus = XmlAsciiText("Element '") + name + XmlAsciiText("' at offset ") + start + XmlAsciiText(" not ended");
    }
  }
  bool hadError = false;
  int closed = parent;
  for (;;) {
    XmlElement& element = Record(closed);
    const XmlNode& startTag = stack.m_pNodes[depth - 1];
    element.m_nTagLengths &= XML_START_TAG_MASK;
    element.m_nLength = startTag.m_nLength;
    hadError = hadError || (element.m_nLevelFlags & XML_ELEM_HAS_ERROR) != 0;
    element.m_nLevelFlags = (element.m_nLevelFlags & ~XML_ELEM_HAS_ERROR) | XML_ELEM_UNENDED;
    if (element.m_nFirstChild != 0) {  // the element is its parent's last child: append
      XmlElement& firstChild = Record(element.m_nFirstChild);
      const int lastChild = firstChild.m_nPrevSibling;
      XmlElement& parentFirst = Record(Record(element.m_nParent).m_nFirstChild);
      element.m_nNextSibling = element.m_nFirstChild;
      firstChild.m_nPrevSibling = closed;
      parentFirst.m_nPrevSibling = lastChild;
      element.m_nFirstChild = 0;
    }
    --depth;
    --stack.m_nTop;
    if (depth == toDepth) break;
    closed = element.m_nParent;
  }
  parent = Record(closed).m_nParent;
  for (int moved = Record(closed).m_nNextSibling; moved != 0; moved = Record(moved).m_nNextSibling) {
    Record(moved).m_nParent = parent;
  }
  if (hadError) Record(parent).m_nLevelFlags |= XML_ELEM_HAS_ERROR;
}
