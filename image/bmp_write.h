// Writes uncompressed Windows bitmaps in the layout the engine saves: 14-byte file header,
// 40-byte information header, for 8 bits a 256-entry colour table (blue, green, red, 0), rows
// bottom-up padded to 4 bytes, and two closing zero bytes counted in the file size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "image/image_types.h"

namespace qelta {

// `top_left` is the first pixel of the top row, rows `stride` bytes apart; `palette` (256
// entries, 0x00RRGGBB) is used for 8 bits only.
std::vector<uint8_t> EncodeBmp(const uint8_t* top_left, ptrdiff_t stride, int width, int height, int bits,
                               const uint32_t* palette);
std::vector<uint8_t> EncodeBmp(const DecodedImage& image);

// The picture as a bitmap in memory, the form image plug-ins hand over: a 40-byte information
// header followed by the colour table (8 bits: palette_size entries, also in the colours-used
// field), and the rows bottom-up, padded to 4 bytes.
struct DibBlocks {
  std::vector<uint8_t> info, bits;
};
DibBlocks MakeDib(const DecodedImage& image);

}  // namespace qelta
