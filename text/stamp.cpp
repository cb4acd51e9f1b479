/*
 * Copies the set bits of a mask into a surface as one colour. Both entry points first clip the
 * rectangle to the surface and the painted part of the mask, then walk the rows that are left. The
 * plain stamp goes through the mask byte by byte, so empty bytes cost little; the anti-aliased one
 * gathers four mask bits for each surface pixel.
 */
#include "text/stamp.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "graphics/levels.h"

namespace qelta {
namespace {

struct Span {
  int first, end;  // offsets into the stamped rectangle
};

// The offsets 0..n-1 whose pixel lies inside [0, limit) of the surface and below `mask_end`.
Span Clip(int origin, int n, int surface_limit, int mask_end) {
  // With origin -3, n = 10, a limit of 100 and a mask end of 8 this gives 3 to 8, end excluded.
  // The range is empty when first is not below end.
  return {std::max(0, -origin), std::min({n, surface_limit - origin, mask_end})};
}

// The set bits of columns [first, end) of a mask row, visited byte by byte.
template <typename Write>
inline void ForEachSet(const uint8_t* bits, int first, int end, Write write) {
  for (int k = first >> 3; k <= (end - 1) >> 3; ++k) {
    unsigned byte = bits[k];
    // The end bytes are trimmed to the range. For columns 3 to 12 (end = 13), byte 0 is masked
    // with 0x1F and byte 1 with 0xF8.
    if (k == first >> 3) byte &= 0xFFu >> (first & 7);
    if (k == (end - 1) >> 3) byte &= 0xFF00u >> (((end - 1) & 7) + 1);
    while (byte) {
      const int bit = std::countl_zero(static_cast<uint8_t>(byte));
      write(k * 8 + bit);
      byte &= ~(0x80u >> bit);
    }
  }
}

// Eight 0xFF bytes for the set bits of a mask byte, leftmost pixel in the lowest byte.
constexpr std::array<uint64_t, 256> ExpandTable() {
  // 0x80 expands to 0xFF in the lowest byte and 0x01 to 0xFF in the highest. This matches the
  // pixel order in memory on a little-endian machine.
  std::array<uint64_t, 256> t{};
  for (unsigned b = 0; b < 256; ++b)
    for (int bit = 0; bit < 8; ++bit)
      if (b & (0x80u >> bit)) t[b] |= uint64_t(0xFF) << (8 * bit);
  return t;
}
constexpr std::array<uint64_t, 256> kExpand = ExpandTable();

// An 8-bit row: eight pixels at a time where the row's memory holds them.
void StampRow8(const uint8_t* bits, int first, int end, uint8_t* row, int x, int stride, uint8_t index) {
  // The multiplication repeats the index in all eight bytes.
  const uint64_t value = 0x0101010101010101ull * index;
  for (int k = first >> 3; k <= (end - 1) >> 3; ++k) {
    unsigned byte = bits[k];
    if (k == first >> 3) byte &= 0xFFu >> (first & 7);
    if (k == (end - 1) >> 3) byte &= 0xFF00u >> (((end - 1) & 7) + 1);
    if (!byte) continue;
    const int at = x + 8 * k;  // window column of the byte's first pixel
    // Tested against the stride, not the width: the block may cover padding or clipped pixels,
    // which are written back with the values just read.
    if (at >= 0 && at + 8 <= stride) {
      uint64_t pixels;
      std::memcpy(&pixels, row + at, 8);
      const uint64_t mask = kExpand[byte];
      pixels = (pixels & ~mask) | (value & mask);
      std::memcpy(row + at, &pixels, 8);
      continue;
    }
    // Blocks that start left of the row or run past the stride go pixel by pixel. The trimmed bits
    // all lie inside the surface.
    while (byte) {
      const int bit = std::countl_zero(static_cast<uint8_t>(byte));
      row[at + bit] = index;
      byte &= ~(0x80u >> bit);
    }
  }
}

}  // namespace

void StampPlain(Surface& s, const MaskArea& m, int x, int y, int w, int h, const StampColor& c) {
  // The painted size is limited to the mask's real size, so no row or byte outside it is read.
  const int pw = std::min(m.painted_w, m.mask->width), ph = std::min(m.painted_h, m.mask->height);
  const Span cols = Clip(x, w, s.width, pw), rows = Clip(y, h, s.height, ph);
  if (cols.first >= cols.end) return;
  for (int j = rows.first; j < rows.end; ++j) {
    uint8_t* row = s.Row(y + j);
    if (s.color == 8) {
      StampRow8(m.mask->Row(j), cols.first, cols.end, row, x, s.stride, c.index);
    } else {
      ForEachSet(m.mask->Row(j), cols.first, cols.end, [&](int i) {
        uint8_t* p = row + 3 * (x + i);
        p[0] = c.bgr[0];
        p[1] = c.bgr[1];
        p[2] = c.bgr[2];
      });
    }
  }
}

void StampAntiAliased(Surface& s, const MaskArea& m, int x, int y, int w, int h, const StampColor& c,
                      const std::array<uint8_t, 16>& weights) {
  const int pw = std::min(m.painted_w, m.mask->width), ph = std::min(m.painted_h, m.mask->height);
  // Rounded up, so an odd painted width of 5 still gives 3 pixels, the last one built from half a
  // block.
  const Span cols = Clip(x, w, s.width, (pw + 1) / 2), rows = Clip(y, h, s.height, (ph + 1) / 2);
  if (cols.first >= cols.end) return;
  // Columns past the painted width and a null row read as clear, which covers the half blocks at
  // the right and bottom edges.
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
      // Upper left counts 1, upper right 2, lower left 4 and lower right 8. A block with only its
      // upper half set is pattern 3 and takes weights[3].
      const unsigned pattern = bit(top, 2 * i) | bit(top, 2 * i + 1) << 1 | bit(bottom, 2 * i) << 2 |
                               bit(bottom, 2 * i + 1) << 3;
      if (pattern == 0) continue;
      const int weight = weights[pattern];
      uint8_t* p = row + 3 * (x + i);
      // Weight 0 keeps nothing of the background, so the colour is stored without blending.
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
