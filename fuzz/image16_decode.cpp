// 16-colour palette pictures from outside: decoding into a small 8-bit surface at positions,
// offsets and transparency taken from the data; for small pictures the whole-picture decode
// and the encoder's round trip.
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
  if (!ReadImage16Header(file, header).ok()) return 0;
  const uint8_t knob = data[6];  // the reserved field steers the draw

  std::array<uint32_t, 256> palette{};
  std::vector<uint8_t> plane(48 * 30);
  const ImageTarget target{plane.data(), 45, 30, 8, 48};
  PaletteImageDraw draw;
  draw.palette_write = static_cast<PaletteWrite>(knob % 3);
  draw.palette = &palette;
  draw.offset = data[7];
  draw.transparent_argument = int32_t(knob % 5) - 2;
  draw.placement = int32_t(knob / 5 % 3) - 1;
  draw.x = int8_t(data[7]) % 60;
  draw.y = int8_t(data[1]) % 40;
  DecodeImage16(file, draw, target);

  if (size_t(header.width) * header.height <= 4096) {
    PaletteImage picture;
    if (!DecodePaletteImage(PaletteImageFormat::Image16, file, picture).ok()) return 0;
    std::vector<uint8_t> encoded;
    if (!EncodePaletteImage(picture, encoded).ok()) abort();
    PaletteImage back;
    if (!DecodePaletteImage(PaletteImageFormat::Image16, encoded, back).ok() ||
        back.image.pixels != picture.image.pixels)
      abort();
  }
  return 0;
}
