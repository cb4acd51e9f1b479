// The LZSS decoder on arbitrary blocks (bounded output), and the encoder round trip on the
// same bytes taken as data.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "archive/lzss.h"

using namespace qelta;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> block(data, size);
  // The whole block when its length is plausible, else a bounded prefix of its output.
  std::vector<uint8_t> out(std::min<uint64_t>(LzssUnpackedLength(block), 1 << 16));
  LzssDecode(block, out);
  if (auto whole = LzssUnpack(block, 1 << 16)) {
    if (whole->size() != LzssUnpackedLength(block)) std::abort();
  }

  std::vector<uint8_t> packed(size + size / 8 + 16);
  const size_t length = LzssEncode(block, packed);
  if (length == 0) std::abort();
  packed.resize(length);
  auto back = LzssUnpack(packed, SIZE_MAX);
  if (!back || *back != std::vector<uint8_t>(data, data + size)) std::abort();
  return 0;
}
