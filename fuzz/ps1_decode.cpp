// PS1 pictures from outside: decoding into a small 8-bit surface and, through the palette, a
// small 24-bit one at positions, offsets and transparency taken from the data; for small
// pictures the whole-picture decode and the encoder's round trip.
#include <array>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "image/palette_image.h"
#include "image/palette_image_encode.h"

using namespace qelta;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> file(data, size);
  PaletteImageHeader header;
  if (!ReadPs1Header(file, header).ok()) return 0;
  const uint8_t knob = data[7];  // the reserved field steers the draw

  std::array<uint32_t, 256> palette{};
  std::vector<uint8_t> plane(40 * 30);
  const ImageTarget target8{plane.data(), 37, 30, 8, 40};
  PaletteImageDraw draw;
  draw.palette_write = static_cast<PaletteWrite>(knob % 3);
  draw.palette = &palette;
  draw.offset = data[8];
  draw.transparent_argument = int32_t(knob % 5) - 2;
  draw.placement = int32_t(knob / 5 % 3) - 1;
  draw.x = int8_t(data[8]) % 50;
  draw.y = int8_t(data[0]) % 40;
  DecodePs1(file, draw, target8);

  std::vector<uint8_t> colours(24 * 3 * 20);
  const ImageTarget target24{colours.data(), 23, 20, 24, 24 * 3};
  DecodePs1Colours(file, palette, draw.transparent_argument, draw.placement, draw.x, draw.y, target24);

  if (size_t(header.width) * header.height <= 4096) {
    PaletteImage picture;
    if (!DecodePaletteImage(PaletteImageFormat::Ps1, file, picture).ok()) return 0;
    std::vector<uint8_t> encoded;
    if (!EncodePaletteImage(picture, encoded).ok()) abort();
    PaletteImage back;
    if (!DecodePaletteImage(PaletteImageFormat::Ps1, encoded, back).ok() || back.image.pixels != picture.image.pixels)
      abort();
  }
  return 0;
}
