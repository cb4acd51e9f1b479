// Windows bitmaps as the engine reads them: a 14-byte file header beginning with "BM" (offset
// 10: where the pixel rows start), an information header of 40 bytes or one of its longer
// successors, a colour table of blue, green, red, reserved entries, and uncompressed rows of
// 1, 4, 8 or 24 bits padded to a multiple of 4 bytes. A positive height stores the bottom row
// first, a negative one the top row first. 4-bit pixels take the high nibble first, 1-bit
// pixels the most significant bit first.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "image/image_types.h"

namespace qelta {

constexpr size_t kBmpFileHeaderSize = 14;
constexpr size_t kDibHeaderSize = 40;

// True when the bytes begin with "BM", the test that tells a bitmap from a PT1 file.
bool LooksLikeBmp(std::span<const uint8_t> bytes);

// A checked view of an information header and its pixel rows.
struct DibView {
  uint32_t header_size = 0;
  int width = 0, height = 0;   // height as a row count (positive)
  bool top_down = false;
  int planes = 1, bits = 0;
  uint32_t compression = 0;
  std::span<const uint8_t> colour_table;  // the usable entries, 4 bytes each
  int colours = 0;                        // their count (0 for 24 bits)
  std::span<const uint8_t> pixels;
  size_t row_bytes = 0;                   // stored bytes per row, padding included

  // The stored row that holds picture row y (0 = top).
  const uint8_t* Row(int y) const {
    return pixels.data() + size_t(top_down ? y : height - 1 - y) * row_bytes;
  }
  // Colour-table entry i as 0x00RRGGBB; 0 (black) for an index the table does not have.
  uint32_t Colour(int i) const;
};

// Which reader checks the bitmap; each refuses unsupported files in its own order and words.
enum class DibUse {
  Draw24,   // the reader for 24-bit windows: compression, then 1/4/8/24 bits
  Window8,  // the reader for 8-bit windows: planes, then 8 bits, then compression
};

// Checks an information header (with its colour table right behind it, as in memory) and the
// pixel rows that belong to it: header size, sides up to kMaxImageSide, and rows that are all
// there (the last row's padding may be missing). The colour table is cut to the entries that
// `info` holds, to the colours-used field when it is set and to 2^bits.
ImageStatus ReadDib(std::span<const uint8_t> info, std::span<const uint8_t> pixels, DibUse use, DibView& view);
// The same for a whole file: the information header follows the file header and the rows
// start at the file header's offset.
ImageStatus ReadBmpFile(std::span<const uint8_t> file, DibUse use, DibView& view);

// Decodes a whole bitmap file: 24 bits stay 24 bits, 1, 4 and 8 bits become one palette index
// per pixel with the colour table as palette.
ImageStatus DecodeBmp(std::span<const uint8_t> file, DecodedImage& image);

// Draws the bitmap into a 24-bit target with its top-left pixel at (x, y), clipped to the
// target on every side. key -1: opaque. Otherwise a 24-bit bitmap skips the pixels whose blue,
// green and red equal the key's low, middle and high byte; an indexed bitmap looks the key up
// as a 0x00BBGGRR colour in its colour table and skips the pixels of the first entry that
// matches (none: opaque).
ImageStatus DrawDib(const DibView& dib, const ImageTarget& target, int x, int y, int32_t key);

// The reader for 8-bit windows: an 8-bit bitmap file into the target's top-left corner (clipped
// to the target), and its colour table, entries unchanged, into `palette` when it is given.
// The table is every whole entry between the information header and the pixel rows, at most
// 256; *colours receives their count.
ImageStatus ReadBmp8(std::span<const uint8_t> file, const ImageTarget& target,
                     std::array<uint32_t, 256>* palette, int* colours = nullptr);

}  // namespace qelta
