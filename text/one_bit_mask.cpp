/*
 * Builds and edits bitmaps of one bit per pixel, working on whole bytes where it can. CreateMask
 * fixes a row length that the other functions rely on to stay inside a row; bitmaps are then ORed
 * in, and SpreadBold thickens what is there. Nothing here keeps state outside the mask passed in.
 */
#include "text/one_bit_mask.h"

#include <algorithm>
#include <cstring>

namespace qelta {

bool CreateMask(OneBitMask& m, int width, int height) {
  // Reset before the size check, so a refused size leaves an empty mask whose Exists() is false.
  m = OneBitMask{};
  if (width <= 0 || height <= 0 || width > kMaxMaskSide || height > kMaxMaskSide) return false;
  // A width of 33 becomes 64, which makes rows of 8 bytes.
  m.width = (width + 31) / 32 * 32;
  m.height = height;
  m.row_bytes = m.width / 8;
  m.bits.assign(static_cast<size_t>(m.row_bytes) * height, 0);
  return true;
}

void ClearMask(OneBitMask& m) { std::fill(m.bits.begin(), m.bits.end(), 0); }

void ClearMaskRect(OneBitMask& m, int w, int h) {
  w = std::min(w, m.width);
  h = std::min(h, m.height);
  if (w <= 0 || h <= 0) return;
  const int full = w / 8;
  const uint8_t tail = static_cast<uint8_t>(0xFF >> (w % 8));  // keeps the columns from w on
  for (int y = 0; y < h; ++y) {
    uint8_t* row = m.Row(y);
    std::memset(row, 0, full);
    // For w = 10 one byte is zeroed and the tail 0x3F clears columns 8 and 9. Without the test, a
    // w equal to the mask's width would reach past the row.
    if (w % 8) row[full] &= tail;
  }
}

void OrBitmap(OneBitMask& m, int x, int y, const uint8_t* bits, int pitch, int w, int h) {
  // The ranges count in source pixels: x = -3 starts at source column 3.
  const int y0 = std::max(0, -y), y1 = std::min(h, m.height - y);
  const int x0 = std::max(0, -x), x1 = std::min(w, m.width - x);
  if (y0 >= y1 || x0 >= x1) return;
  for (int j = y0; j < y1; ++j) {
    const uint8_t* src = bits + static_cast<size_t>(j) * pitch;
    uint8_t* dst = m.Row(y + j);
    if (x0 == 0 && x1 == w) {
      // The whole row: shift each source byte into the two destination bytes it straddles.
      const int shift = x & 7;
      uint8_t* d = dst + (x >> 3);
      const int bytes = (w + 7) / 8;
      const int dst_end = m.row_bytes - (x >> 3);
      for (int k = 0; k < bytes; ++k) {
        uint8_t b = src[k];
        // Drops padding bits after column w; for w = 10 the last byte keeps its top two bits.
        if (k == bytes - 1 && (w & 7)) b &= static_cast<uint8_t>(0xFF00 >> (w & 7));
        d[k] |= static_cast<uint8_t>(b >> shift);
        // The spill past the row's last byte is skipped, as it would land in the next row.
        if (shift && k + 1 < dst_end) d[k + 1] |= static_cast<uint8_t>(b << (8 - shift));
      }
      continue;
    }
    for (int i = x0; i < x1; ++i) {
      if (src[i >> 3] & (0x80 >> (i & 7))) dst[(x + i) >> 3] |= static_cast<uint8_t>(0x80 >> ((x + i) & 7));
    }
  }
}

void SpreadBold(OneBitMask& m, int w, int h, int reach) {
  h = std::min(h, m.height);
  if (w < 0 || h <= 0 || reach <= 0) return;
  // The spread writes through the last column it reaches (and never past the mask's row).
  const int last_column = std::min(w + reach - 1, m.width - 1);
  const int bytes = last_column / 8 + 1;
  for (int y = 0; y < h; ++y) {
    uint8_t* row = m.Row(y);
    for (int c = w; c <= last_column; ++c) row[c >> 3] &= static_cast<uint8_t>(~(0x80 >> (c & 7)));
    // Right shifts by 1..reach, carrying across bytes; from the right end so sources stay unspread.
    for (int k = bytes - 1; k >= 0; --k) {
      // The byte to the left supplies the carry: its lowest bit, shifted by 1, becomes this byte's
      // 0x80. One byte of carry covers a reach of up to 8.
      const unsigned window = static_cast<unsigned>(row[k]) | (k > 0 ? static_cast<unsigned>(row[k - 1]) << 8 : 0u);
      unsigned spread = 0;
      for (int s = 1; s <= reach; ++s) spread |= window >> s;
      row[k] = static_cast<uint8_t>(row[k] | spread);
    }
  }
}

}  // namespace qelta
