// PS1, the 256-colour picture: literal pairs are two 8-bit indices.
#include "image/bit_reader.h"
#include "image/pair_stream.h"
#include "image/palette_image.h"
#include "image/palette_rows.h"

namespace qelta {
namespace {

// The first pixel of the pair is the low byte: 16 bits reading 0x0502 give index 2, then index 5.
// The previous pixel plays no part in it.
[[gnu::always_inline]] inline void Ps1Literal(LsbBitReader& bits, uint8_t /*previous*/, uint8_t pair[2]) {
  const uint32_t v = bits.Read(16);
  pair[0] = static_cast<uint8_t>(v);
  pair[1] = static_cast<uint8_t>(v >> 8);
}

// An invalid target gets the same message as one of the wrong depth.
ImageStatus NeedsTarget(const ImageTarget& target, int bits) {
  if (TargetIsValid(target) && target.bits == bits) return ImageStatus::Ok();
  return ImageStatus::Fail(ImageFault::Target, bits == 8 ? "the picture needs an 8-bit window"
                                                         : "the picture needs a 24-bit window");
}

// Decodes the rows that `clip` needs into `out`.
ImageStatus DecodeRows(std::span<const uint8_t> file, const PaletteImageHeader& h, const PaletteClip& clip,
                       PaletteRowWriter& out) {
  // With no rows needed the pixel data is never read, so damage in it goes unreported.
  if (clip.rows == 0) return ImageStatus::Ok();
  LsbBitReader bits(file.subspan(h.pixels_at));
  // Ps1Literal does not refill, so its 16 bits must be loaded here.
  bits.Refill();
  uint8_t first[2];
  Ps1Literal(bits, 0, first);
  return DecodePairStream(bits, h.width, clip.rows, first, Ps1Literal, out);
}

}  // namespace

// Header and target are checked before anything is written, so a refusal there leaves the palette
// and *placed alone. A failure in the pixel data comes after both were set.
ImageStatus DecodePs1(std::span<const uint8_t> file, const PaletteImageDraw& draw, const ImageTarget& target,
                      PlacedPicture* placed) {
  PaletteImageHeader h;
  if (ImageStatus s = ReadPs1Header(file, h); !s) return s;
  if (ImageStatus s = NeedsTarget(target, 8); !s) return s;
  // Done before clipping, so a picture wholly outside the target still sets the palette.
  if (draw.palette) WritePaletteEntries(h, file, draw.palette_write, *draw.palette, draw.offset);
  const PicturePlace at = PlacePaletteImage(h, draw.placement, draw.x, draw.y);
  // The full size of the picture, not the part left after clipping.
  if (placed) *placed = {at.x, at.y, h.width, h.height};
  const PaletteClip clip = ClipPaletteImage(at.x, at.y, h.width, h.height, target);
  const int32_t transparent = ResolveTransparentIndex(PaletteImageFormat::Ps1, draw.transparent_argument, h.transparent);
  IndexRows out(target, at.x, at.y, clip.clip, draw.offset, transparent);
  return DecodeRows(file, h, clip, out);
}

ImageStatus DecodePs1Colours(std::span<const uint8_t> file, std::array<uint32_t, 256>& palette,
                             int32_t key_argument, int32_t placement, int32_t x, int32_t y,
                             const ImageTarget& target, PlacedPicture* placed) {
  PaletteImageHeader h;
  if (ImageStatus s = ReadPs1Header(file, h); !s) return s;
  if (ImageStatus s = NeedsTarget(target, 24); !s) return s;
  // The rows are drawn through this palette, so it has to be filled before they are decoded.
  // Offset 0 leaves the file's indices unshifted.
  WritePaletteEntries(h, file, PaletteWrite::Platform, palette, 0);
  const PicturePlace at = PlacePaletteImage(h, placement, x, y);
  if (placed) *placed = {at.x, at.y, h.width, h.height};
  const PaletteClip clip = ClipPaletteImage(at.x, at.y, h.width, h.height, target);
  ColourRows out(target, at.x, at.y, clip.clip, palette, ResolveColourKey(key_argument, h.transparent));
  return DecodeRows(file, h, clip, out);
}

}  // namespace qelta
