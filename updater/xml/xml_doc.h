// CXmlDoc: the updater's XML document. The text is kept as UTF-16 and, beside it, a table
// of fixed 32-byte element records (offsets and tree links) built in one pass; names and
// texts are cut out of the document text on demand.
#pragma once

#include <cstdint>
#include <memory>

#include "xml_text.h"

struct XmlTokenizer;
struct XmlParseStack;

// One record of the element table.
struct XmlElement {
  int m_nStart;             // offset of the start tag's '<'
  int m_nLength;            // start tag through end tag (see the parser for unended elements)
  unsigned m_nTagLengths;   // bits 0-21 start-tag length, bits 22-31 end-tag length
  unsigned m_nLevelFlags;   // bits 0-15 nesting level, flags below
  int m_nParent;            // 0 for a top-level element
  int m_nFirstChild;        // 0 when none
  int m_nNextSibling;       // 0 for the last
  int m_nPrevSibling;       // the first child's field names the last child
};
static_assert(sizeof(XmlElement) == 32, "element records are 32 bytes");

enum : unsigned {
  XML_START_TAG_MASK = 0x3FFFFF,
  XML_END_TAG_SHIFT = 22,
  XML_END_TAG_MASK = 0x3FF,
  XML_LEVEL_MASK = 0xFFFF,
  XML_ELEM_FIRST_CHILD = 0x80000,
  XML_ELEM_UNENDED = 0x100000,
  XML_ELEM_HAS_ERROR = 0x200000,
  XML_DOC_ILL_FORMED = 0x800000,
};

class CXmlDoc {
 public:
  static constexpr int kPageBits = 16;  // 65,536 element records per page

  CXmlDoc();
  ~CXmlDoc();
  CXmlDoc(const CXmlDoc&) = delete;
  CXmlDoc& operator=(const CXmlDoc&) = delete;

#ifdef _WIN32
  // Reads a whole file into the document text as UTF-16 (the element table is left alone:
  // run Parse next). pStatus receives what was found, pFlags is read and receives the
  // byte-order-mark flags; either may be null.
  bool LoadFile(const wchar_t* path, XmlString* pStatus, int* pFlags);
  // The same with the document's own status text and flags word.
  bool LoadFile(const wchar_t* path) { return LoadFile(path, &m_strStatus, &m_nFlags); }
#endif

  // Rebuilds the element table from the text; true for a well-formed document with exactly
  // one top-level element. The table is built from whatever could be read either way; when
  // memory runs out it holds no element at all (GetElementCount() 0) and the status ends
  // with XmlOutOfMemoryText().
  bool Parse();

  // Navigation: no parent, current or child element.
  void ResetPosition();
  // Finds the next child element named `name` of the current element (after a reset the
  // root becomes current first) and makes it the child position.
  bool FindElement(const XmlChar* name);
  // The current element becomes the parent, the child the current element.
  void IntoElement();
  // The next element named `name` among parent's children after `after` (from the first
  // child when `after` is 0); 0 when none.
  int FindNamedSibling(int parent, int after, const XmlChar* name) const;
  // The text content of an element with its character entities decoded; empty for an
  // element with child elements or without content.
  XmlString GetText(int index) const;

  int GetNavParent() const { return m_nNavParent; }
  int GetNavCurrent() const { return m_nNavCurrent; }
  int GetNavChild() const { return m_nNavChild; }

  const XmlString& GetXml() const { return m_strXml; }
  // Replaces the text as a load would, with an empty load status (run Parse next).
  void SetXml(XmlString text) {
    m_strXml = std::move(text);
    m_strStatus.clear();
  }
  const XmlString& GetStatus() const { return m_strStatus; }
  int GetFlags() const { return m_nFlags; }
  void SetFlags(int flags) { m_nFlags = flags; }
  // Records 0 (the document) to GetElementCount() - 1; null outside.
  int GetElementCount() const { return m_nNextFree; }
  const XmlElement* GetElement(int index) const;

 private:
  bool ParseTable();
  int ParseElement(XmlTokenizer& tok);
  bool GrowElements(int size);
  void CloseUnended(XmlParseStack& stack, int& depth, int& parent, int toDepth,
                    const XmlTokenizer* endTag, int endTagStart);
  // Record i is record i & 0xFFFF of page i >> 16.
  XmlElement& Record(int index) const {
    return m_ppPages[index >> kPageBits][index & ((1 << kPageBits) - 1)];
  }
  bool Exists(int index) const { return index >= 0 && index < m_nNextFree; }

  XmlString m_strXml;
  XmlString m_strStatus;
  int m_nNavParent = 0;
  int m_nNavCurrent = 0;
  int m_nNavChild = 0;
  int m_nNextFree = 0;
  int m_nNavKind = 0;
  int m_nFlags = 0;
  std::unique_ptr<std::unique_ptr<XmlElement[]>[]> m_ppPages;
  int m_nCapacity = 0;
  int m_nPageSlots = 0;
};
