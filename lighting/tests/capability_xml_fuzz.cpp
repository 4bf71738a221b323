// Capability XML comes from the lighting service: any text must parse without harm.
#include <cstdio>
#include <string>

#include "capability_xml.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static FILE* quiet = std::freopen("/dev/null", "w", stdout);  // the parser's progress lines
  (void)quiet;
  std::string text(reinterpret_cast<const char*>(data), size);
  text = text.substr(0, text.find('\0'));  // the text ends at its first NUL, like a BSTR's
  device_caps caps;
  parse_capability_xml(text, caps);
  return 0;
}
