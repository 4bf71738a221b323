// The HEX reader on any bytes: it must refuse or parse without reading or writing outside
// its buffers, and an image it takes must hold data and fit the limit.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "transfer/hex_image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  size_t limit = (data[0] & 0x7F) * 256u;
  HexImage image = ParseHexImage(data + 1, size - 1, (data[0] & 0x80) != 0, limit);
  if (image.check != HexCheck::kOk) return 0;
  if (image.length == 0 || image.length > limit || image.bytes.size() != kHexImageBytes) std::abort();
  return 0;
}
