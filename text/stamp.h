// Stamping the kanji window into a surface in one colour: hard-edged, or anti-aliased by
// reducing each 2 x 2 block of the double-size mask to one pixel. Mask pixels outside the
// painted part count as clear; everything is clipped to the surface.
#pragma once

#include <array>
#include <cstdint>

#include "graphics/surface.h"
#include "text/one_bit_mask.h"

namespace qelta {

struct StampColor {
  uint8_t index = 0;                // 8-bit surfaces
  std::array<uint8_t, 3> bgr{};     // 24-bit surfaces: blue, green, red
};

struct MaskArea {
  const OneBitMask* mask;
  int painted_w, painted_h;  // mask pixels
};

// The w x h pixels of the mask at (x, y) of the surface: set pixels take the colour.
void StampPlain(Surface& s, const MaskArea& m, int x, int y, int w, int h, const StampColor& c);
// The w x h window pixels at (x, y) from the 2w x 2h mask pixels. 24-bit: a pattern p of set
// sub-pixels keeps weights[p] / 256 of the background; 8-bit: the upper right sub-pixel decides.
void StampAntiAliased(Surface& s, const MaskArea& m, int x, int y, int w, int h, const StampColor& c,
                      const std::array<uint8_t, 16>& weights);

}  // namespace qelta
