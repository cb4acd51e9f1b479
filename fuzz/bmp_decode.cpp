// Bitmap files from outside: whole-picture decoding, drawing into a 24-bit surface at offsets
// taken from the input (clipped), and the reader for 8-bit surfaces.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "image/bmp.h"

using namespace qelta;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> file(data, size);
  DecodedImage image;
  DecodeBmp(file, image);

  std::vector<uint8_t> surface24(33 * 3 * 20);
  const ImageTarget target24{surface24.data(), 33, 20, 24, 33 * 3};
  DibView dib;
  if (ReadBmpFile(file, DibUse::Draw24, dib).ok()) {
    const int x = size > 6 ? int(int8_t(data[6])) : 0;
    const int y = size > 7 ? int(int8_t(data[7])) : 0;
    const int32_t key = size > 9 ? int32_t(data[8] | data[9] << 8) - 1 : -1;
    DrawDib(dib, target24, x, y, key);
  }

  std::vector<uint8_t> surface8(24 * 17);
  const ImageTarget target8{surface8.data(), 17, 17, 8, 24};
  std::array<uint32_t, 256> palette{};
  int colours = 0;
  ReadBmp8(file, target8, &palette, &colours);
  return 0;
}
