// Ogg files from outside, decoded from their memory image as the sound loader does: the info,
// then a decode into a buffer of the announced size (bounded here), which must never be
// written past.
#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "sound/ogg_decode.h"

using namespace qelta;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> file(data, size);
  OggInfo info;
  if (!ReadOggInfo(file, &info)) return 0;
  std::vector<uint8_t> out(static_cast<size_t>(std::min<uint64_t>(info.decoded_bytes, uint64_t(8) << 20)));
  DecodeOgg(file, out);
  return 0;
}
