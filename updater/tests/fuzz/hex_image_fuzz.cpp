// The HEX reader on any bytes: it must refuse or parse without reading or writing outside
// its buffers, and what it takes must fit the limit.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "transfer/hex_image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  size_t limit = (data[0] & 0x7F) * 256u;
  HexImage image = ParseHexImage(text, (data[0] & 0x80) != 0, limit);
  if (image.check == HexCheck::kOk && (image.length > limit || image.bytes.size() != kHexImageBytes)) std::abort();
  return 0;
}
