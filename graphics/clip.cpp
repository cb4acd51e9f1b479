/*
 * Clips rectangles against surfaces with 64-bit sums, so that extreme script coordinates do not
 * wrap. One function shrinks a rectangle shared by several surfaces, the other reads one surface
 * and pads with zeros.
 */
#include "graphics/clip.h"

#include <algorithm>
#include <cstdint>

namespace qelta {

// With w = 20 and origins x = -5 and x = 10 in two wide surfaces, u0 is 5: the origins become 0
// and 15, the width 15.
bool ClipTogether(std::initializer_list<Placed*> places, int* w, int* h) {
  // Offsets u in [u0, u1) of the common rectangle that lie inside every surface.
  int64_t u0 = 0, u1 = *w, v0 = 0, v1 = *h;
  for (const Placed* p : places) {
    u0 = std::max<int64_t>(u0, -int64_t(p->x));
    v0 = std::max<int64_t>(v0, -int64_t(p->y));
    u1 = std::min<int64_t>(u1, int64_t(p->surface->width) - p->x);
    v1 = std::min<int64_t>(v1, int64_t(p->surface->height) - p->y);
  }
  if (u1 <= u0 || v1 <= v0) {
    *w = *h = 0;
    // The origins stay as they were; only the size is cleared.
    return false;
  }
  for (Placed* p : places) {
    p->x = static_cast<int>(p->x + u0);
    p->y = static_cast<int>(p->y + v0);
  }
  *w = static_cast<int>(u1 - u0);
  *h = static_cast<int>(v1 - v0);
  return true;
}

void ReadRectClipped(const Surface& s, int64_t x, int64_t y, int w, int h, uint8_t* out) {
  const size_t bpp = static_cast<size_t>(s.BytesPerPixel()), row_bytes = bpp * static_cast<size_t>(w);
  // Clearing first lets the skipped rows and the early return leave zeros behind.
  std::fill(out, out + row_bytes * static_cast<size_t>(h), 0);
  const int64_t left = std::max<int64_t>(x, 0), right = std::min<int64_t>(x + w, s.width);
  if (right <= left) return;
  for (int row = 0; row < h; ++row) {
    const int64_t sy = y + row;
    if (sy < 0 || sy >= s.height) continue;
    std::copy_n(s.Row(static_cast<int>(sy)) + left * bpp, (right - left) * bpp, out + row * row_bytes + (left - x) * bpp);
  }
}

}  // namespace qelta
