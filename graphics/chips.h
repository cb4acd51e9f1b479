// Chips: rectangles of 8-bit or 24-bit pixels cut out of windows and kept as they are in the
// chip arena, each with a transparent key; drawn whole or in part, and nine of them as a tiled
// frame of any number of cells.
//
// The key field of a chip says its depth: a chip taken from a 24-bit window holds 0x80000000
// for no key and key + 0x1000000 otherwise (an RGB colour 0x00BBGGRR marked by bit 24); any
// other value is the key of an 8-bit chip (-1 none, else its low byte).
#pragma once

#include <array>
#include <cstdint>

#include "engine/engine.h"
#include "graphics/graphics_state.h"

namespace qelta {

constexpr int32_t kChipNoKey24 = static_cast<int32_t>(0x80000000u);
constexpr int32_t kChipKeyMark24 = 0x1000000;

inline bool IsChip24(int32_t key_field) { return key_field == kChipNoKey24 || key_field >= kChipKeyMark24; }
// The key field of a chip taken with `key` from a window of `color` bits.
int32_t ChipKeyField(int32_t key, int color);

// Frees the store and makes a zero-filled one of `size` bytes; while the memory is not there
// the player is asked to retry. 1, or 0 after Cancel.
int AllocateStore(Engine& e, Arena& arena, int32_t size);

// Takes the rectangle of the window as chip n (pixels outside the window are 0). 1 stored, 0
// refused (no such window, a number below 0, a size of 0 or less) or no room; the old chip n
// stays when there is no room.
int GetChip(Engine& e, int32_t window, int32_t n, int32_t key, int32_t x, int32_t y, int32_t w, int32_t h);
// Draws the part (sx, sy, w, h) of chip n at (x, y); w or h -1 mean to the chip's edge. The
// rectangle is clipped to the chip and the window. Key argument: -1 the chip's own key, -2
// none, else that key (a 24-bit chip without key takes only keys 0 and above).
void PutChip(Engine& e, int32_t n, int32_t window, int32_t x, int32_t y, int32_t k, int32_t sx, int32_t sy, int32_t w,
             int32_t h, bool present);

struct ChipSize {
  int32_t width = 0, height = 0;
};
// Draws the whole chip with its top-left pixel at (x, y) of the window, by PutChip's key
// rule; gives its size (0 x 0 for a missing or empty chip).
ChipSize DrawChipAt(Engine& e, int32_t n, int32_t window, int64_t x, int64_t y, int32_t k);

// A cell of a frame: the chip and its key argument.
struct FrameChip {
  int32_t chip = 0, key = -1;
};
// Order: top-left, top, top-right, left, middle, right, bottom-left, bottom, bottom-right.
using FrameChips = std::array<FrameChip, 9>;
// A frame of columns x rows cells at (x, y): the corner, edge and middle chips, each row as
// high as its left chip, each cell as wide as its chip.
void ChipFrame(Engine& e, int32_t window, int32_t x, int32_t y, int32_t columns, int32_t rows,
               const FrameChips& chips, bool present);

}  // namespace qelta
