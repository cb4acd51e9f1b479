// The run coding of sprites: a sprite's rows as records of opaque runs and transparent skips.
//
//   0x01, u32 n, n units   n opaque units
//   0x03, u32 n            skip n transparent units
//   0x02                   end of this row; the next row follows
//   0x00                   end of the last row
//
// A unit is a pixel of an 8-bit sprite and a byte of a 24-bit one (whose runs cover whole
// pixels). A skip is written only when opaque units follow it in the same row, so a row's
// trailing transparent pixels produce nothing and an all-transparent row is only its end byte.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace qelta {

// Codes rows of `width` pixels of `bytes_per_pixel` bytes (1 or 3), stored without gaps;
// pixels equal to `key` (that many bytes) are transparent.
std::vector<uint8_t> EncodeSpriteRuns(std::span<const uint8_t> pixels, int width, int height, int bytes_per_pixel,
                                      const uint8_t* key);

// One opaque run of coded rows: `units` from `data`, starting at `column` units from the left
// of row `row`.
struct SpriteRun {
  int row;
  int64_t column;
  std::span<const uint8_t> data;
};

// Calls `draw` for each opaque run, top row first. The decoding stops at an end byte, at an
// unknown record, after `rows` rows, or where the code ends; a run or count cut off by the
// end of the code gives the units that are there. True when an end byte (0x00) was reached.
template <class Draw>
bool ForEachSpriteRun(std::span<const uint8_t> code, int rows, Draw&& draw) {
  size_t at = 0;
  int row = 0;
  int64_t column = 0;
  auto count = [&](uint32_t* n) {
    if (code.size() - at < 4) return false;
    *n = uint32_t(code[at]) | uint32_t(code[at + 1]) << 8 | uint32_t(code[at + 2]) << 16 | uint32_t(code[at + 3]) << 24;
    at += 4;
    return true;
  };
  while (at < code.size() && row < rows) {
    const uint8_t record = code[at++];
    uint32_t n = 0;
    if (record == 0x01) {
      if (!count(&n)) return false;
      const size_t units = static_cast<size_t>(std::min<uint64_t>(n, code.size() - at));
      if (units) draw(SpriteRun{row, column, code.subspan(at, units)});
      at += units;
      column += units;
      if (units < n) return false;
    } else if (record == 0x03) {
      if (!count(&n)) return false;
      column += n;
    } else if (record == 0x02) {
      ++row;
      column = 0;
    } else {
      return record == 0x00;
    }
  }
  return false;
}

}  // namespace qelta
