// The element table: records in pages of 65,536, so that growing copies at most the one page
// that is not full and full pages never move.
#include <algorithm>

#include "xml_doc.h"

namespace {
constexpr int kPageBits = CXmlDoc::kPageBits;
constexpr int kPageRecords = 1 << kPageBits;
}  // namespace

const XmlElement* CXmlDoc::GetElement(int index) const {
  return Exists(index) ? &Record(index) : nullptr;
}

bool CXmlDoc::GrowElements(int size) {
  if (size == 0) size = m_nNextFree + m_nNextFree / 2;
  if (m_nCapacity >= size) return true;
  const int lastPage = m_nCapacity > 0 ? (m_nCapacity - 1) >> kPageBits : 0;
  int needPage = (size - 1) >> kPageBits;
  if (needPage > lastPage + 1) {  // one call adds at most one page
    needPage = lastPage + 1;
    size = (needPage + 1) * kPageRecords;
  }
  if (needPage >= m_nPageSlots) {
    const int slots = needPage * 2 + 4;
    auto pages = std::make_unique<std::unique_ptr<XmlElement[]>[]>(slots);
    for (int i = 0; i < m_nPageSlots; ++i) pages[i] = std::move(m_ppPages[i]);
    m_ppPages = std::move(pages);
    m_nPageSlots = slots;
  }
  const int lastHeld = m_nCapacity - lastPage * kPageRecords;  // records in page lastPage
  auto replacePage = [&](int page, int records, int held) {
    std::unique_ptr<XmlElement[]> fresh(new XmlElement[records]);
    if (held > 0) std::copy(m_ppPages[page].get(), m_ppPages[page].get() + held, fresh.get());
    m_ppPages[page] = std::move(fresh);
  };
  if (needPage > lastPage && lastHeld < kPageRecords) replacePage(lastPage, kPageRecords, lastHeld);
  replacePage(needPage, size - needPage * kPageRecords, needPage == lastPage ? lastHeld : 0);
  m_nCapacity = size;
  return true;
}
