// Straight lines in a surface: a segment is clipped to the surface and then stepped with
// integers, one pixel per step along its longer axis.
#pragma once

#include <array>
#include <cstdint>

#include "graphics/surface.h"

namespace qelta {

struct Segment {
  int32_t x1, y1, x2, y2;
};

// Clips the segment to a surface of width x height, first x against the left and the right
// edge, then y against the top and the bottom edge, moving an end point along the segment to
// the edge it crosses. False when the segment lies wholly outside.
bool ClipSegment(Segment* s, int width, int height);

// The colour of a line: a palette index in an 8-bit surface, bytes blue, green, red in a
// 24-bit one.
struct LineColor {
  uint8_t index = 0;
  std::array<uint8_t, 3> bgr{};
};

// The colour operand of a line: the low byte for 8 bits, an RGB colour 0x00BBGGRR for 24.
LineColor LineColorOf(int32_t operand);

// Clips and draws one segment. False when it was dropped by the clipping.
bool DrawSegment(Surface& s, Segment seg, const LineColor& color);

}  // namespace qelta
