// What the two palette formats share: headers, palette slots, transparency, placement, and the
// whole-picture decode of the tools.
#include "image/palette_image.h"

#include <string>

namespace qelta {
namespace {

// Low byte first on any machine: bytes 0x34 0x12 give 0x1234.
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
int16_t I16(const uint8_t* p) { return static_cast<int16_t>(U16(p)); }

ImageStatus Malformed(std::string text) { return ImageStatus::Fail(ImageFault::Malformed, std::move(text)); }

// A picture wider or taller than any window is refused: it bounds the work a header can ask for.
ImageStatus CheckSides(const PaletteImageHeader& h) {
  if (h.width <= kMaxImageSide && h.height <= kMaxImageSide) return ImageStatus::Ok();
  return Malformed("picture size " + std::to_string(h.width) + "x" + std::to_string(h.height) + " above " +
                   std::to_string(kMaxImageSide));
}

ImageStatus TooShort(const char* format, size_t size, size_t needed) {
  return Malformed(std::string(format) + " file of " + std::to_string(size) + " bytes is shorter than its " +
                   std::to_string(needed) + "-byte header");
}

// Positions add as the 32-bit values they are.
int32_t Wrapping(int32_t a, int32_t b) {
  // Adding as unsigned makes an overflow wrap, where signed overflow would be undefined:
  // 2147483647 + 1 gives -2147483648.
  return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

}  // namespace

// The one size check covers the 13 header bytes and the 1024 palette bytes, so the palette loops
// can read from palette_at without checks of their own.
ImageStatus ReadPs1Header(std::span<const uint8_t> file, PaletteImageHeader& h) {
  h = PaletteImageHeader{};
  h.format = PaletteImageFormat::Ps1;
  if (file.size() < kPs1PixelsAt) return TooShort("PS1", file.size(), kPs1PixelsAt);
  const uint8_t* p = file.data();
  h.flags = p[0];
  const uint16_t transparent = U16(p + 1);
  h.transparent = transparent == 0xFFFF ? -1 : transparent;
  h.x = I16(p + 3);
  h.y = I16(p + 5);
  h.width = U16(p + 9);
  h.height = U16(p + 11);
  if (h.width % 2 != 0)
    return Malformed("PS1 picture of odd width " + std::to_string(h.width) + ": its pixels are coded in pairs");
  if (ImageStatus s = CheckSides(h); !s) return s;
  h.palette_at = kPs1HeaderSize;
  h.entry_mask = 0;
  h.pixels_at = kPs1PixelsAt;
  return ImageStatus::Ok();
}

// The fixed 12 bytes are checked first because the flags in them decide how much more must follow.
// With no palette, palette_at and entry_mask stay 0 and the mask flag has no effect.
ImageStatus ReadImage16Header(std::span<const uint8_t> file, PaletteImageHeader& h) {
  h = PaletteImageHeader{};
  h.format = PaletteImageFormat::Image16;
  if (file.size() < kImage16HeaderSize) return TooShort("Image16", file.size(), kImage16HeaderSize);
  const uint8_t* p = file.data();
  h.flags = p[0];
  h.transparent = p[1] == 0xFF ? -1 : p[1];
  h.x = int32_t{I16(p + 2)} * 8;
  h.y = I16(p + 4);
  h.width = U16(p + 8) * 8;
  h.height = U16(p + 10);
  size_t at = kImage16HeaderSize;
  if (!(h.flags & kImage16NoPalette)) {
    const bool masked = (h.flags & kImage16Mask) != 0;
    // With mask and nibbles this is 12 + 2 + 24 = 38, with neither 12 + 48 = 60. It is also where
    // the pixels start.
    const size_t needed = at + (masked ? 2 : 0) + ((h.flags & kImage16Nibbles) ? 24 : 48);
    if (file.size() < needed) return TooShort("Image16", file.size(), needed);
    // Without a mask every bit is set, so later code tests entry_mask alone and needs no case for
    // the flag.
    h.entry_mask = masked ? U16(p + at) : 0xFFFF;
    at += masked ? 2 : 0;
    h.palette_at = at;
    at = needed;
  }
  h.pixels_at = at;
  return CheckSides(h);
}

ImageStatus ReadPaletteImageHeader(PaletteImageFormat format, std::span<const uint8_t> file,
                                   PaletteImageHeader& header) {
  return format == PaletteImageFormat::Ps1 ? ReadPs1Header(file, header) : ReadImage16Header(file, header);
}

void WritePaletteSlot(std::array<uint32_t, 256>& slots, PaletteWrite order, int slot, uint8_t red, uint8_t green,
                      uint8_t blue) {
  // The mask wraps slots past the end: offset 250 with entry 10 asks for slot 260 and lands in
  // slot 4.
  uint32_t& s = slots[static_cast<size_t>(slot & 0xFF)];
  const uint32_t kept = s & 0xFF000000u;
  if (order == PaletteWrite::Platform)
    s = kept | uint32_t{red} << 16 | uint32_t{green} << 8 | blue;
  else if (order == PaletteWrite::ColourValue)
    s = kept | uint32_t{blue} << 16 | uint32_t{green} << 8 | red;
}

// The -1 and -2 tests come before the masks, because -1 masked is 0xFFFF or 0xFF and would read as
// none. For PS1 an argument of 0x1FF gives index 255, while for Image16 its low byte 0xFF means
// none.
int32_t ResolveTransparentIndex(PaletteImageFormat format, int32_t argument, int32_t file_index) {
  // A PS1 header can hold a 16-bit index such as 0x0105; only its low byte, 5, is returned.
  if (argument == -1) return file_index < 0 ? -1 : file_index & 0xFF;
  if (argument == -2) return -1;
  if (format == PaletteImageFormat::Ps1) return (argument & 0xFFFF) == 0xFFFF ? -1 : argument & 0xFF;
  return (argument & 0xFF) == 0xFF ? -1 : argument & 0xFF;
}

int32_t ResolveColourKey(int32_t argument, int32_t file_index) {
  if (argument == -2) return -1;
  if (argument == -1) return file_index < 0 ? -1 : file_index & 0xFF;
  return argument & 0xFF;
}

PicturePlace PlacePaletteImage(const PaletteImageHeader& header, int32_t placement, int32_t x, int32_t y) {
  if (placement == -1) return {header.x, header.y};
  if (placement == 0) return {x, y};
  return {Wrapping(x, header.x), Wrapping(y, header.y)};
}

// Reads the palette without a size check, so h must come from a successful header read of this
// same file. Entries not stored leave their slots untouched, so a partial palette overlays what
// slots already holds.
void WritePaletteEntries(const PaletteImageHeader& h, std::span<const uint8_t> file, PaletteWrite order,
                         std::array<uint32_t, 256>& slots, uint8_t offset) {
  if (order == PaletteWrite::None) return;
  if (h.format == PaletteImageFormat::Ps1) {
    const uint8_t* e = file.data() + h.palette_at;
    for (int i = 0; i < 256; ++i, e += 4)
      if (e[0] & 1) WritePaletteSlot(slots, order, offset + i, e[2], e[1], e[3]);
    return;
  }
  if (h.flags & kImage16NoPalette) return;
  const uint8_t* p = file.data() + h.palette_at;
  const bool nibbles = (h.flags & kImage16Nibbles) != 0;
  // Intensity j of the 48 (green, red, blue for each entry), expanded to 8 bits.
  auto intensity = [&](int j) {
    // Two intensities share a byte, the even one low: j = 3, the green of entry 1, is the high
    // nibble of p[1].
    const uint8_t v = nibbles ? static_cast<uint8_t>((p[j / 2] >> (j % 2 ? 4 : 0)) & 0x0F) : p[j];
    // The mask also limits a whole-byte intensity to 15; times 17, 15 becomes exactly 255.
    return static_cast<uint8_t>((v & 0x0F) * 17);
  };
  for (int i = 0; i < 16; ++i)
    if ((h.entry_mask >> i) & 1)
      WritePaletteSlot(slots, order, offset + i, intensity(3 * i + 1), intensity(3 * i), intensity(3 * i + 2));
}

// Reads header and palette itself, then leaves the pixels to DecodePs1 or DecodeImage16 with
// palette writing off.
ImageStatus DecodePaletteImage(PaletteImageFormat format, std::span<const uint8_t> file, PaletteImage& picture) {
  picture = PaletteImage{};
  PaletteImageHeader& h = picture.header;
  if (ImageStatus s = ReadPaletteImageHeader(format, file, h); !s) return s;
  DecodedImage& image = picture.image;
  image.width = h.width;
  image.height = h.height;
  image.bits = 8;
  image.source_bits = format == PaletteImageFormat::Ps1 ? 8 : 4;
  image.stride = static_cast<size_t>(h.width);
  image.pixels.assign(image.stride * static_cast<size_t>(h.height), 0);
  image.palette_size = format == PaletteImageFormat::Ps1 ? 256 : 16;

  // Every entry the file holds, stored or not, so that a tool can write the same file again.
  std::array<uint32_t, 256> palette{};
  PaletteImageHeader every = h;
  if (format == PaletteImageFormat::Ps1) {
    // WritePaletteEntries would skip entries whose use flag is clear, so this loop writes all 256
    // and notes the flag in stored.
    for (int i = 0; i < 256; ++i) {
      const uint8_t* entry = file.data() + h.palette_at + 4 * size_t(i);
      picture.stored[i] = (entry[0] & 1) != 0;
      WritePaletteSlot(palette, PaletteWrite::Platform, i, entry[2], entry[1], entry[3]);
    }
  } else if (!(h.flags & kImage16NoPalette)) {
    for (int i = 0; i < 16; ++i) picture.stored[i] = (h.entry_mask >> i) & 1;
    // Only the copy gets the full mask; picture.header keeps the file's own.
    every.entry_mask = 0xFFFF;
    WritePaletteEntries(every, file, PaletteWrite::Platform, palette, 0);
  }
  for (int i = 0; i < 256; ++i) image.palette[i] = palette[i] & 0xFFFFFFu;
  if (h.width == 0 || h.height == 0) return ImageStatus::Ok();

  PaletteImageDraw draw;  // the palette is read already; pixels at (0, 0) as they are
  draw.placement = 0;
  // The target is exactly the picture's size and the draw names no transparent index by default,
  // so nothing is clipped or left out.
  const ImageTarget target{image.pixels.data(), h.width, h.height, 8, static_cast<ptrdiff_t>(image.stride)};
  const ImageStatus s =
      format == PaletteImageFormat::Ps1 ? DecodePs1(file, draw, target) : DecodeImage16(file, draw, target);
  // Rows before the damage may already be drawn; the reset keeps a partial picture from the
  // caller.
  if (!s) picture = PaletteImage{};
  return s;
}

}  // namespace qelta
