// One-bit bitmaps: the kanji window that text is rendered into and the gaiji strip. Rows are
// top-down; within a byte the most significant bit is the leftmost pixel; a set bit is a text
// pixel.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qelta {

struct OneBitMask {
  int width = 0, height = 0;  // width is a multiple of 32
  int row_bytes = 0;
  std::vector<uint8_t> bits;

  bool Exists() const { return !bits.empty(); }
  uint8_t* Row(int y) { return bits.data() + static_cast<size_t>(y) * row_bytes; }
  const uint8_t* Row(int y) const { return bits.data() + static_cast<size_t>(y) * row_bytes; }
  bool Test(int x, int y) const { return Row(y)[x >> 3] & (0x80 >> (x & 7)); }
  void Set(int x, int y) { Row(y)[x >> 3] |= static_cast<uint8_t>(0x80 >> (x & 7)); }
};

// Largest side of a mask; larger requests are refused.
constexpr int kMaxMaskSide = 16384;

// (Re)creates the mask, all clear, its width rounded up to a multiple of 32. False when the
// size is not positive or too large.
bool CreateMask(OneBitMask& m, int width, int height);
void ClearMask(OneBitMask& m);
// Clears the rectangle [0, w) x [0, h), clipped to the mask.
void ClearMaskRect(OneBitMask& m, int w, int h);
// ORs a w x h one-bit bitmap (rows of `pitch` bytes) into the mask at (x, y), clipped.
void OrBitmap(OneBitMask& m, int x, int y, const uint8_t* bits, int pitch, int w, int h);
// Bold: over rows [0, h), every set pixel also sets the `reach` pixels to its right. The
// `reach` columns from x = w are cleared first, then receive the spread, so the text grows by
// exactly `reach` columns.
void SpreadBold(OneBitMask& m, int w, int h, int reach);

}  // namespace qelta
