// The two blocks an image plug-in hands back (information header with colour table, pixel
// rows), as a plug-in that lies about them would: the check before drawing, then the draw into
// a small 24-bit surface at a position and key taken from the data.
#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "image/bmp.h"
#include "image/plugin_blocks.h"

using namespace qelta;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  // Byte 0-1: the information block's size; byte 2: position; byte 3: key. The rest is split.
  const size_t info_size = std::min<size_t>(size - 4, size_t(data[0]) | size_t(data[1]) << 8);
  const std::span<const uint8_t> info(data + 4, info_size);
  const std::span<const uint8_t> bits(data + 4 + info_size, size - 4 - info_size);
  DibView dib;
  if (!ReadPluginPicture(info, bits, dib).ok()) return 0;
  std::vector<uint8_t> surface(32 * 3 * 24);
  const ImageTarget target{surface.data(), 30, 24, 24, 32 * 3};
  const int32_t key = data[3] < 128 ? kNoKey : int32_t(data[3]) * 0x010101;
  DrawDib(dib, target, int8_t(data[2]) % 40, int8_t(data[2] * 7) % 30, key);
  return 0;
}
