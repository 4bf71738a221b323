// Fuzz target for the loader's byte handling: the input is a whole file, run through the
// steps of CXmlDoc::LoadFile from memory (mark, declaration, '<' rule, NUL removal, byte
// swap, UTF-8 check, two-pass conversion); the text it gives is parsed and its table checked.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "load_bytes.h"
#include "xml_test_util.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > INT_MAX / 2) return 0;
  const LoadedBytes loaded = LoadBytes(data, size);
  if (loaded.status.empty() || loaded.text.size() > size) {
    std::fprintf(stderr, "load of %zu bytes gave %zu units and status of %zu units\n", size, loaded.text.size(),
                 loaded.status.size());
    std::abort();
  }
  CXmlDoc doc;
  doc.SetXml(loaded.text);
  doc.Parse();
  const std::string fault = CheckTable(doc);
  if (!fault.empty()) {
    std::fprintf(stderr, "inconsistent table: %s\n", fault.c_str());
    std::abort();
  }
  return 0;
}
