#include "graphics/lines.h"

#include <cstdlib>
#include <cstring>
#include <utility>

namespace qelta {
namespace {

// Moves an end point (a, b) onto the edge a = edge, where the segment runs to (a_other,
// b_other). The product is formed in 64 bits; the division truncates toward zero.
int32_t CrossAt(int64_t a, int64_t b, int64_t a_other, int64_t b_other, int64_t edge) {
  return static_cast<int32_t>(b + (a - edge) * (b_other - b) / (a - a_other));
}

// One axis: the first coordinates (x) are clipped to 0 .. limit - 1, the second ones move
// along. False when both ends lie beyond the same edge.
bool ClipAxis(int32_t* a1, int32_t* b1, int32_t* a2, int32_t* b2, int limit) {
  if (*a1 < 0) {
    if (*a2 < 0) return false;
    *b1 = CrossAt(*a1, *b1, *a2, *b2, 0);
    *a1 = 0;
  } else if (*a2 < 0) {
    *b2 = CrossAt(*a2, *b2, *a1, *b1, 0);
    *a2 = 0;
  }
  const int32_t last = limit - 1;
  if (*a1 > last) {
    if (*a2 > last) return false;
    *b1 = CrossAt(*a1, *b1, *a2, *b2, last);
    *a1 = last;
  } else if (*a2 > last) {
    *b2 = CrossAt(*a2, *b2, *a1, *b1, last);
    *a2 = last;
  }
  return true;
}

bool Inside(int32_t x, int32_t y, int width, int height) { return x >= 0 && y >= 0 && x < width && y < height; }

void Plot(Surface& s, int32_t x, int32_t y, const LineColor& c) {
  uint8_t* row = s.Row(y);
  if (s.color == 8) {
    row[x] = c.index;
  } else {
    std::memcpy(row + 3 * static_cast<size_t>(x), c.bgr.data(), 3);
  }
}

void HorizontalRun(Surface& s, int32_t x, int32_t y, int32_t count, const LineColor& c) {
  uint8_t* p = s.Row(y) + static_cast<size_t>(x) * s.BytesPerPixel();
  if (s.color == 8) {
    std::memset(p, c.index, static_cast<size_t>(count));
    return;
  }
  for (int32_t i = 0; i < count; ++i, p += 3) std::memcpy(p, c.bgr.data(), 3);
}

}  // namespace

bool ClipSegment(Segment* s, int width, int height) {
  if (width <= 0 || height <= 0) return false;
  if (!ClipAxis(&s->x1, &s->y1, &s->x2, &s->y2, width)) return false;
  if (!ClipAxis(&s->y1, &s->x1, &s->y2, &s->x2, height)) return false;
  // The moved ends lie between the old ones, so both are inside now; the check keeps every
  // later write inside the surface whatever the arithmetic gave.
  return Inside(s->x1, s->y1, width, height) && Inside(s->x2, s->y2, width, height);
}

LineColor LineColorOf(int32_t operand) {
  const uint32_t c = static_cast<uint32_t>(operand);
  LineColor color;
  color.index = static_cast<uint8_t>(c);
  color.bgr = {static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c)};
  return color;
}

bool DrawSegment(Surface& s, Segment seg, const LineColor& color) {
  if (!ClipSegment(&seg, s.width, s.height)) return false;
  const int32_t dx = std::abs(seg.x2 - seg.x1), dy = std::abs(seg.y2 - seg.y1);
  const int32_t xs = seg.x2 >= seg.x1 ? 1 : -1, ys = seg.y2 >= seg.y1 ? 1 : -1;
  if (dy == 0 && dx > 0) {
    HorizontalRun(s, std::min(seg.x1, seg.x2), seg.y1, dx + 1, color);
    return true;
  }
  int32_t x = seg.x1, y = seg.y1;
  if (dx > dy) {
    // One pixel per column; the row steps whenever the error sum reaches dx.
    int32_t sum = 0;
    for (int32_t k = 0; k <= dx; ++k, x += xs) {
      Plot(s, x, y, color);
      sum += dy;
      if (sum >= dx) {
        y += ys;
        sum -= dx;
      }
    }
    return true;
  }
  // One pixel per row (vertical runs and diagonals included).
  int32_t sum = 0;
  for (int32_t k = 0; k <= dy; ++k, y += ys) {
    Plot(s, x, y, color);
    sum += dx;
    if (sum >= dy) {
      x += xs;
      sum -= dy;
    }
  }
  return true;
}

}  // namespace qelta
