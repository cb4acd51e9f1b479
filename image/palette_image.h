// The engine's two palette picture formats and their decoders.
//
// PS1, 256 colours (little-endian): flags (1 byte, unused), transparent index (2, 0xFFFF none),
// x, y (2 each, signed), reserved (2), width, height (2 each), 256 palette entries of use flag
// (bit 0: stored), green, red, blue, then the pixel stream at byte 1037.
//
// Image16, 16 colours: flags (1: 0x10 no palette, 0x20 palette in nibbles, 0x40 an entry mask
// precedes the palette), transparent index (1, 0xFF none), x in units of 8 pixels, y (2 each,
// signed), reserved (2), width in units of 8 pixels, height (2 each), the entry mask (2, only
// with 0x40 and without 0x10), 16 entries of green, red, blue intensities 0-15 (48 bytes, or
// 24 bytes of nibbles low nibble first), then the pixel stream. An intensity v is v x 17.
//
// Both pixel streams code pairs of pixels with the pair-copy code of image/pair_codes.h. The
// decoders check the header against the file before anything is written, keep every read
// inside the data, refuse references to pixels not decoded yet and clip the picture to the
// target.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "image/image_types.h"

namespace qelta {

enum class PaletteImageFormat { Ps1, Image16 };

constexpr size_t kPs1HeaderSize = 13;
constexpr size_t kPs1PixelsAt = kPs1HeaderSize + 256 * 4;  // 1037
constexpr size_t kImage16HeaderSize = 12;
constexpr int kImage16NoPalette = 0x10, kImage16Nibbles = 0x20, kImage16Mask = 0x40;

struct PaletteImageHeader {
  PaletteImageFormat format = PaletteImageFormat::Ps1;
  int flags = 0;
  int32_t transparent = -1;  // the file's transparent index; -1 none
  int32_t x = 0, y = 0;      // default position in pixels (an Image16's x already times 8)
  int width = 0, height = 0; // in pixels
  size_t palette_at = 0;     // the palette's first byte (PS1 and Image16 with a palette)
  uint16_t entry_mask = 0;   // Image16: the entries its palette stores (all 16 without a mask)
  size_t pixels_at = 0;      // the pixel stream's first byte
};

// Refuse files shorter than their header, a PS1 picture of odd width (its pixels are coded in
// pairs) and sides above kMaxImageSide; nothing else in the header is trusted later either.
ImageStatus ReadPs1Header(std::span<const uint8_t> file, PaletteImageHeader& header);
ImageStatus ReadImage16Header(std::span<const uint8_t> file, PaletteImageHeader& header);
ImageStatus ReadPaletteImageHeader(PaletteImageFormat format, std::span<const uint8_t> file,
                                   PaletteImageHeader& header);

// How the palette is written: the mode byte of the loaders.
enum class PaletteWrite : uint8_t {
  Platform = 0,     // blue, green, red, (kept): 0x00RRGGBB, the order of `SourcePalette`
  None = 1,
  ColourValue = 2,  // red, green, blue, (kept): 0x00BBGGRR, the order of script colours
};

// A stored entry i goes to slot (offset + i) mod 256; the slot's top byte is kept.
void WritePaletteSlot(std::array<uint32_t, 256>& slots, PaletteWrite order, int slot, uint8_t red, uint8_t green,
                      uint8_t blue);

// The palette alone, as the decoders write it: each entry the file stores (PS1: use flag set;
// Image16: mask bit set) into slot (offset + i) mod 256 in the given order.
void WritePaletteEntries(const PaletteImageHeader& header, std::span<const uint8_t> file, PaletteWrite order,
                         std::array<uint32_t, 256>& slots, uint8_t offset);

// Transparent argument t of the loaders: -1 the file's index, -2 none, otherwise t (PS1: its
// low 16 bits, 0xFFFF none; Image16: its low byte, 0xFF none). Returns the index compared with
// the file's pixels (before the palette offset), or -1 for none.
int32_t ResolveTransparentIndex(PaletteImageFormat format, int32_t argument, int32_t file_index);

// Placement mode c: -1 at the file's (x, y), 0 at the given (x, y), anything else at the given
// (x, y) plus the file's.
struct PicturePlace {
  int32_t x = 0, y = 0;
};
PicturePlace PlacePaletteImage(const PaletteImageHeader& header, int32_t placement, int32_t x, int32_t y);

// What a decoder draws and where the palette goes.
struct PaletteImageDraw {
  PaletteWrite palette_write = PaletteWrite::None;
  std::array<uint32_t, 256>* palette = nullptr;  // the 256 slots; unused with PaletteWrite::None
  uint8_t offset = 0;                            // added to every pixel index (and palette slot)
  int32_t transparent_argument = -2;             // t, resolved by ResolveTransparentIndex
  int32_t placement = 0;
  int32_t x = 0, y = 0;
};

// Where the picture went: its final position and its size.
struct PlacedPicture {
  int32_t x = 0, y = 0, width = 0, height = 0;
};

// Decodes into an 8-bit target: the palette first, then the pixels, each stored as
// (index + offset) mod 256 and clipped to the target; transparent pixels keep the target's
// pixel. A damaged pixel stream is reported after the rows decoded before it were drawn.
ImageStatus DecodePs1(std::span<const uint8_t> file, const PaletteImageDraw& draw, const ImageTarget& target,
                      PlacedPicture* placed = nullptr);
ImageStatus DecodeImage16(std::span<const uint8_t> file, const PaletteImageDraw& draw, const ImageTarget& target,
                          PlacedPicture* placed = nullptr);

// A PS1 picture into a 24-bit target through `palette` (platform order), which receives the
// file's palette first (offset 0). Pixels of the key index (ResolveColourKey of
// `key_argument`) keep the target's pixel.
ImageStatus DecodePs1Colours(std::span<const uint8_t> file, std::array<uint32_t, 256>& palette,
                             int32_t key_argument, int32_t placement, int32_t x, int32_t y,
                             const ImageTarget& target, PlacedPicture* placed = nullptr);
// The key of that path: -2 none, -1 the file's index (none when the file has none), anything
// else its low byte (so 0xFFFF makes index 255 transparent here).
int32_t ResolveColourKey(int32_t argument, int32_t file_index);

// A whole palette picture, for tools: the indices as an 8-bit image with every palette entry the
// file holds (0x00RRGGBB, whether its use flag or mask bit says it is stored or not; 0 for an
// Image16 without a palette) and what the header said.
struct PaletteImage {
  PaletteImageHeader header;
  DecodedImage image;               // bits 8, palette_size 256 (PS1) or 16 (Image16)
  std::array<bool, 256> stored{};   // the entries the file stores
};
ImageStatus DecodePaletteImage(PaletteImageFormat format, std::span<const uint8_t> file, PaletteImage& picture);

}  // namespace qelta
