#include "text/stamp.h"

#include <algorithm>

#include "graphics/levels.h"

namespace qelta {
namespace {

struct Span {
  int first, end;  // offsets into the stamped rectangle
};

// The offsets 0..n-1 whose pixel lies inside [0, limit) of the surface and below `mask_end`.
Span Clip(int origin, int n, int surface_limit, int mask_end) {
  return {std::max(0, -origin), std::min({n, surface_limit - origin, mask_end})};
}

inline void Put(Surface& s, uint8_t* row, int x, const StampColor& c) {
  if (s.color == 8) {
    row[x] = c.index;
  } else {
    uint8_t* p = row + 3 * x;
    p[0] = c.bgr[0];
    p[1] = c.bgr[1];
    p[2] = c.bgr[2];
  }
}

}  // namespace

void StampPlain(Surface& s, const MaskArea& m, int x, int y, int w, int h, const StampColor& c) {
  const int pw = std::min(m.painted_w, m.mask->width), ph = std::min(m.painted_h, m.mask->height);
  const Span cols = Clip(x, w, s.width, pw), rows = Clip(y, h, s.height, ph);
  if (cols.first >= cols.end) return;
  for (int j = rows.first; j < rows.end; ++j) {
    const uint8_t* bits = m.mask->Row(j);
    uint8_t* row = s.Row(y + j);
    for (int i = cols.first; i < cols.end;) {
      const uint8_t byte = bits[i >> 3];
      if (byte == 0) {  // eight clear pixels at once
        i = (i | 7) + 1;
        continue;
      }
      if (byte & (0x80 >> (i & 7))) Put(s, row, x + i, c);
      ++i;
    }
  }
}

void StampAntiAliased(Surface& s, const MaskArea& m, int x, int y, int w, int h, const StampColor& c,
                      const std::array<uint8_t, 16>& weights) {
  const int pw = std::min(m.painted_w, m.mask->width), ph = std::min(m.painted_h, m.mask->height);
  const Span cols = Clip(x, w, s.width, (pw + 1) / 2), rows = Clip(y, h, s.height, (ph + 1) / 2);
  if (cols.first >= cols.end) return;
  auto bit = [&](const uint8_t* r, int xm) -> unsigned {
    return r && xm < pw ? (r[xm >> 3] >> (7 - (xm & 7))) & 1u : 0u;
  };
  for (int j = rows.first; j < rows.end; ++j) {
    const uint8_t* top = m.mask->Row(2 * j);
    const uint8_t* bottom = 2 * j + 1 < ph ? m.mask->Row(2 * j + 1) : nullptr;
    uint8_t* row = s.Row(y + j);
    for (int i = cols.first; i < cols.end; ++i) {
      if (s.color == 8) {
        if (bit(top, 2 * i + 1)) row[x + i] = c.index;
        continue;
      }
      const unsigned pattern = bit(top, 2 * i) | bit(top, 2 * i + 1) << 1 | bit(bottom, 2 * i) << 2 |
                               bit(bottom, 2 * i + 1) << 3;
      if (pattern == 0) continue;
      const int weight = weights[pattern];
      uint8_t* p = row + 3 * (x + i);
      if (weight == 0) {
        p[0] = c.bgr[0];
        p[1] = c.bgr[1];
        p[2] = c.bgr[2];
      } else {
        for (int k = 0; k < 3; ++k) p[k] = Weigh(c.bgr[k], p[k], weight);
      }
    }
  }
}

}  // namespace qelta
