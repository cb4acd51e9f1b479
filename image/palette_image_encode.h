// Writes PS1 and Image16 pictures: the header and palette as PaletteImage describes them, and a
// pixel stream made greedily: at each pair the longest copy any allowed position code offers,
// literal runs where none does.
#pragma once

#include <cstdint>
#include <vector>

#include "image/palette_image.h"

namespace qelta {

// picture.header gives the format, flags, transparent index and position (pixels; an
// Image16's x must be a multiple of 8); picture.image the 8-bit indices (below 16 for Image16)
// and the palette (0x00RRGGBB); picture.stored the use flags (PS1) or entry mask (Image16,
// written only with flag 0x40). Refuses pictures the format cannot hold: PS1 widths must be
// even, Image16 widths a multiple of 8, sides and positions within the header's fields.
ImageStatus EncodePaletteImage(const PaletteImage& picture, std::vector<uint8_t>& out);

}  // namespace qelta
