// Fuzz target for the portable reader: the input is read as UTF-16 units (little-endian pairs)
// and as one unit per byte; each text is parsed, its table checked, navigated and its texts
// read; the encoding sniffer, the entity decoder and both UTF-8 checks run on it too, and
// whatever the strict check takes the lenient one takes as well.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "xml_code_pages.h"
#include "xml_entities.h"
#include "xml_sniffer.h"
#include "xml_test_util.h"
#include "xml_utf8.h"

namespace {

void Exercise(const XmlString& text, int flags) {
  CXmlDoc doc;
  doc.SetFlags(flags);
  doc.SetXml(text);
  doc.Parse();
  const std::string fault = CheckTable(doc);
  if (!fault.empty()) {
    std::fprintf(stderr, "inconsistent table: %s\n", fault.c_str());
    std::abort();
  }
  for (const XmlChar* name : {XML_TEXT("MAIN"), XML_TEXT("a"), XML_TEXT("")}) {
    doc.ResetPosition();
    for (int steps = 0; steps < 64 && doc.FindElement(name); ++steps) {
      doc.GetText(doc.GetNavChild());
      doc.IntoElement();
    }
  }
  XmlSniffEncoding(text.c_str());
  XmlDecodeEntities(static_cast<int>(text.size()), text.data());
  XmlCodePageFromName(text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const int flags = size > 0 && (data[0] & 1) ? XML_FLAG_IGNORE_CASE : 0;
  XmlString wide;
  for (size_t i = 0; i + 1 < size; i += 2) wide += static_cast<XmlChar>(data[i] | (data[i + 1] << 8));
  Exercise(wide, flags);
  Exercise(XmlString(data, data + size), flags);
  if (XmlIsStrictUtf8(data, data + size) && !XmlIsUtf8(data, data + size)) {
    std::fprintf(stderr, "well-formed UTF-8 that the lenient check refuses\n");
    std::abort();
  }
  return 0;
}
