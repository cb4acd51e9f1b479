// What an image plug-in hands back is checked before anything is drawn from it: the
// information header with its colour table in one block and the pixel rows in the other, each
// with the size the plug-in reported.
#pragma once

#include <cstdint>
#include <span>

#include "image/bmp.h"

namespace qelta {

// No block a plug-in returns may be larger than this.
constexpr size_t kMaxPluginBlockBytes = size_t(256) << 20;

// The bitmap the two blocks describe, for DrawDib: refused when the header does not fit its
// block, is not an uncompressed 1, 4, 8 or 24-bit bitmap of sides 1..kMaxImageSide, or when
// the rows its width, height and depth need are more than the pixel block holds.
ImageStatus ReadPluginPicture(std::span<const uint8_t> info, std::span<const uint8_t> bits, DibView& view);

}  // namespace qelta
