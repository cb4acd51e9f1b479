// Image16, the 16-colour picture: literal pixels are positions in a move-to-front row of the
// colour table chosen by the pixel before them.
#include "image/bit_reader.h"
#include "image/pair_codes.h"
#include "image/pair_stream.h"
#include "image/palette_image.h"
#include "image/palette_rows.h"

namespace qelta {

ImageStatus DecodeImage16(std::span<const uint8_t> file, const PaletteImageDraw& draw, const ImageTarget& target,
                          PlacedPicture* placed) {
  PaletteImageHeader h;
  if (ImageStatus s = ReadImage16Header(file, h); !s) return s;
  if (!TargetIsValid(target) || target.bits != 8)
    return ImageStatus::Fail(ImageFault::Target, "the picture needs an 8-bit window");
  // Palette and placement are delivered before the clip test, so a picture wholly outside the
  // target still sets both.
  if (draw.palette) WritePaletteEntries(h, file, draw.palette_write, *draw.palette, draw.offset);
  const PicturePlace at = PlacePaletteImage(h, draw.placement, draw.x, draw.y);
  if (placed) *placed = {at.x, at.y, h.width, h.height};
  const PaletteClip clip = ClipPaletteImage(at.x, at.y, h.width, h.height, target);
  if (clip.rows == 0) return ImageStatus::Ok();

  const int32_t transparent =
      ResolveTransparentIndex(PaletteImageFormat::Image16, draw.transparent_argument, h.transparent);
  IndexRows out(target, at.x, at.y, clip.clip, draw.offset, transparent);
  LsbBitReader bits(file.subspan(h.pixels_at));
  ColourTable table;
  // The reader starts with an empty buffer, so it must be filled before the first Read.
  bits.Refill();
  uint8_t first[2];
  // No pixel precedes the first one to choose a row of the table, so it is stored as a plain 4-bit
  // index. The second already uses the row of the first.
  first[0] = static_cast<uint8_t>(bits.Read(4));
  first[1] = table.Take(first[0], ReadColourPosition(bits));
  auto literal = [&table](LsbBitReader& b, uint8_t previous, uint8_t pair[2]) {
    // The order matters: the second pixel's row is chosen by the first, and both calls advance the
    // bit stream.
    pair[0] = table.Take(previous, ReadColourPosition(b));
    pair[1] = table.Take(pair[0], ReadColourPosition(b));
  };
  return DecodePairStream(bits, h.width, clip.rows, first, literal, out);
}

}  // namespace qelta
