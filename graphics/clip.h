// Rectangles from scripts are clipped where they are used: a rectangle of w x h pixels placed
// in several surfaces at once shrinks to the part that lies inside all of them, the origins
// moving together so that corresponding pixels stay corresponding.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "graphics/surface.h"

namespace qelta {

struct Placed {
  Surface* surface;
  int x, y;  // origin of the rectangle in the surface; updated by the clip
};

// False when nothing is left; otherwise the origins and *w, *h describe the clipped rectangle.
bool ClipTogether(std::initializer_list<Placed*> places, int* w, int* h);

// Copies the rectangle of w x h pixels at (x, y) of the surface into `out` (rows of w pixels of
// the surface's depth, without gaps); pixels outside the surface read as 0.
void ReadRectClipped(const Surface& s, int64_t x, int64_t y, int w, int h, uint8_t* out);

}  // namespace qelta
