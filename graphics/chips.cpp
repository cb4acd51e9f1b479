/*
 * Stores rectangles of window pixels in an arena and draws them back with an optional transparent
 * key. GetChip packs the rows without gaps at the window's depth and records that depth in the key
 * field, from which FindChip later works out the bytes per pixel. PutChip, DrawChipAt and
 * ChipFrame all draw through DrawPart, which clips, settles the key and chooses the row copy.
 * Positions are handled in 64 bits so that sums of script values do not wrap before clipping. Only
 * PutChip and ChipFrame present, and only when asked.
 */
#include "graphics/chips.h"

#include <algorithm>
#include <cstring>
#include <optional>

#include "graphics/clip.h"
#include "graphics/messages.h"
#include "graphics/present.h"
#include "graphics/row_kernels.h"
#include "graphics/window_table.h"
#include "graphics/graphics_state.h"

namespace qelta {
namespace {

// The key settled for one draw. An 8-bit chip uses index and a 24-bit chip uses bgr; neither
// counts while keyed is false.
struct ChipKey {
  bool keyed = false;
  uint8_t index = 0;
  std::array<uint8_t, 3> bgr{};  // blue, green, red
};

// Splits 0x00BBGGRR into the byte order of a 24-bit pixel: 0x00102030 gives blue 0x10, green 0x20,
// red 0x30.
std::array<uint8_t, 3> RgbBytes(uint32_t c) { return {uint8_t(c >> 16), uint8_t(c >> 8), uint8_t(c)}; }

// Combines the chip's stored key field with the key argument of the draw. For an 8-bit chip with
// field 5, k = -1 gives index 5, k = -2 gives no key and k = 300 gives index 44, its low byte.
ChipKey EffectiveKey(int32_t field, int32_t k) {
  ChipKey key;
  if (!IsChip24(field)) {
    const int32_t use = k == -1 ? field : k;
    if (k == -2 || use == -1) return key;
    key.keyed = true;
    key.index = static_cast<uint8_t>(use);
    return key;
  }
  int32_t use = k;
  // This field's low 24 bits are 0, so letting -1 fall through to the mask below would make black
  // transparent.
  if (field == kChipNoKey24) {
    if (k < 0) return key;
  } else if (k == -2) {
    return key;
  } else if (k == -1) {
    // The mask strips the depth mark: field 0x010000FF gives the key 0x0000FF, pure red.
    use = field & 0xFFFFFF;
  }
  key.keyed = true;
  key.bgr = RgbBytes(static_cast<uint32_t>(use));
  return key;
}

// A chip whose data holds all its pixels.
struct Chip {
  // The entry is a copy, but pixels points into the arena's own storage, so a Chip must not be
  // kept across a change to the arena.
  ArenaEntry entry;
  const uint8_t* pixels = nullptr;
  int bpp = 1;
};

std::optional<Chip> FindChip(Engine& e, int64_t n) {
  const Arena& arena = e.graphics.chips;
  const auto data = arena.Data(n);
  if (!data) return std::nullopt;
  Chip chip;
  chip.entry = arena.Entry(n);
  chip.bpp = IsChip24(chip.entry.key) ? 3 : 1;
  // A 24-bit chip of 10 x 4 pixels needs 120 bytes; one with less data, or with a side of 0 or
  // less, is treated as missing.
  const int64_t need = int64_t(chip.bpp) * chip.entry.width * chip.entry.height;
  if (chip.entry.width <= 0 || chip.entry.height <= 0 || need > int64_t(data->size())) return std::nullopt;
  chip.pixels = data->data();
  return chip;
}

// Draws the part (sx, sy, w, h) of the chip at (x, y) of the surface, clipped to both.
void DrawPart(Engine& e, const Chip& chip, Surface& d, int64_t x, int64_t y, int64_t sx, int64_t sy, int64_t w,
              int64_t h, int32_t k) {
  if (chip.bpp == 3 && d.color == 8) return;  // a 24-bit chip has no colours of the palette
  const int64_t cw = chip.entry.width, ch = chip.entry.height;
  // u and v are offsets within the requested part, valid in chip and window alike. With sx = 4, w
  // = 20, x = -3, a chip 16 wide and a window 100 wide, u runs from 3 to 11: chip columns 7 to 15
  // land on window columns 0 to 8.
  const int64_t u0 = std::max({int64_t(0), -sx, -x}), u1 = std::min({w, cw - sx, int64_t(d.width) - x});
  const int64_t v0 = std::max({int64_t(0), -sy, -y}), v1 = std::min({h, ch - sy, int64_t(d.height) - y});
  if (u1 <= u0 || v1 <= v0) return;
  const ChipKey key = EffectiveKey(chip.entry.key, k);
  const size_t count = static_cast<size_t>(u1 - u0);
  const auto& palette = e.graphics.palette.source;
  for (int64_t v = v0; v < v1; ++v) {
    const uint8_t* sp = chip.pixels + ((sy + v) * cw + sx + u0) * chip.bpp;
    uint8_t* dp = d.Row(static_cast<int>(y + v)) + (x + u0) * d.BytesPerPixel();
    // The palette is looked up at draw time, so the same chip follows later palette changes. The
    // key is compared by index, not colour: another index with the same colour is still drawn.
    // Palette entries hold blue in the low byte, the reverse of a key value.
    if (chip.bpp == 1 && d.color == 24) {
      for (size_t i = 0; i < count; ++i) {
        if (key.keyed && sp[i] == key.index) continue;
        const uint32_t c = palette[sp[i]];
        dp[3 * i] = uint8_t(c);
        dp[3 * i + 1] = uint8_t(c >> 8);
        dp[3 * i + 2] = uint8_t(c >> 16);
      }
    } else if (!key.keyed) {
      // Source and destination have the same depth by this point, so whole rows can be copied as
      // bytes.
      std::memcpy(dp, sp, count * chip.bpp);
    } else if (chip.bpp == 1) {
      KeyedCopyRow8(sp, dp, count, key.index);
    } else {
      KeyedCopyRow24(sp, dp, count, key.bgr.data());
    }
  }
}

ChipSize SizeOf(Engine& e, int32_t n) {
  const auto chip = FindChip(e, n);
  return chip ? ChipSize{chip->entry.width, chip->entry.height} : ChipSize{};
}

// One row of a frame: the left chip, the middle chip columns - 2 times, the right chip. Cells
// wholly outside the window are passed over without drawing. Gives the row's width.
int64_t FrameRow(Engine& e, Surface& d, int32_t window, int64_t x, int64_t y, int64_t columns, const FrameChip& left,
                 const FrameChip& middle, const FrameChip& right) {
  int64_t cx = x;
  if (columns >= 1) cx += DrawChipAt(e, left.chip, window, cx, y, left.key).width;
  if (columns >= 3) {
    const int64_t count = columns - 2, mw = SizeOf(e, middle.chip).width;
    if (mw > 0) {
      // The range is widened by one cell at each end to make up for the truncating division, and
      // DrawPart clips the excess. With cx = -100, mw = 16 and a window 640 wide, cells 5 to 46
      // are tried; cell 6 is the first visible one.
      const int64_t first = std::clamp<int64_t>(-cx / mw - 1, 0, count);
      const int64_t last = std::clamp<int64_t>((int64_t(d.width) - cx) / mw + 1, first, count);
      for (int64_t k = first; k < last; ++k) DrawChipAt(e, middle.chip, window, cx + k * mw, y, middle.key);
      // Advances over the skipped cells too, so the right chip's place does not depend on what was
      // visible.
      cx += count * mw;
    }
  }
  if (columns >= 2) cx += DrawChipAt(e, right.chip, window, cx, y, right.key).width;
  return cx - x;
}

}  // namespace

// Key 0xFF from a 24-bit window becomes 0x010000FF. The sum is made unsigned because a signed one
// could overflow.
int32_t ChipKeyField(int32_t key, int color) {
  if (color != 24) return key;
  return key == -1 ? kChipNoKey24 : static_cast<int32_t>(static_cast<uint32_t>(key) + kChipKeyMark24);
}

int AllocateStore(Engine& e, Arena& arena, int32_t size) {
  while (!arena.Allocate(size)) {
    if (ReportGraphicsError(e, "メモリーが確保できません", BoxIcon::Warning, BoxButtons::RetryCancel) != BoxAnswer::Retry) {
      return 0;
    }
  }
  return 1;
}

int GetChip(Engine& e, int32_t window, int32_t n, int32_t key, int32_t x, int32_t y, int32_t w, int32_t h) {
  Surface* s = SurfaceOf(e, window);
  if (!s || n < 0 || w <= 0 || h <= 0) return 0;
  const int64_t bytes = int64_t(s->BytesPerPixel()) * w * h;
  if (bytes > kMaxArenaBytes) return 0;
  ArenaEntry header;
  header.key = ChipKeyField(key, s->color);
  header.width = w;
  header.height = h;
  const auto data = e.graphics.chips.Put(n, header, bytes);
  if (!data) return 0;
  // The arena hands back room that is not yet filled; this call writes every byte of it, with
  // zeros where the rectangle leaves the window.
  ReadRectClipped(*s, x, y, w, h, data->data());
  return 1;
}

void PutChip(Engine& e, int32_t n, int32_t window, int32_t x, int32_t y, int32_t k, int32_t sx, int32_t sy, int32_t w,
             int32_t h, bool present) {
  Surface* d = SurfaceOf(e, window);
  const auto chip = FindChip(e, n);
  if (!d || !chip) return;
  // With a chip 16 wide and sx = 4, a w of -1 gives 12. A negative sx can push the result beyond
  // 32 bits, hence the wide type here and the cap before presenting.
  const int64_t width = w == -1 ? int64_t(chip->entry.width) - sx : w;
  const int64_t height = h == -1 ? int64_t(chip->entry.height) - sy : h;
  DrawPart(e, *chip, *d, x, y, sx, sy, width, height, k);
  if (present && width > 0 && height > 0) {
    PresentWindowRect(e, window, x, y, static_cast<int>(std::min<int64_t>(width, INT32_MAX)),
                      static_cast<int>(std::min<int64_t>(height, INT32_MAX)));
  }
}

ChipSize DrawChipAt(Engine& e, int32_t n, int32_t window, int64_t x, int64_t y, int32_t k) {
  Surface* d = SurfaceOf(e, window);
  const auto chip = FindChip(e, n);
  if (!d || !chip) return {};
  DrawPart(e, *chip, *d, x, y, 0, 0, chip->entry.width, chip->entry.height, k);
  // The full size is returned even when everything was clipped away, since FrameRow advances by
  // it.
  return {chip->entry.width, chip->entry.height};
}

void ChipFrame(Engine& e, int32_t window, int32_t x, int32_t y, int32_t columns, int32_t rows,
               const FrameChips& c, bool present) {
  Surface* d = SurfaceOf(e, window);
  if (!d || rows < 1) return;
  int64_t cy = y, width = 0;
  // The top row alone sets the width that is presented.
  width = FrameRow(e, *d, window, x, cy, columns, c[0], c[1], c[2]);
  cy += SizeOf(e, c[0].chip).height;
  if (rows >= 3) {
    const int64_t count = rows - 2, lh = SizeOf(e, c[3].chip).height;
    // A missing or empty left chip has height 0, which would divide by zero below.
    if (lh == 0) {
      FrameRow(e, *d, window, x, cy, columns, c[3], c[4], c[5]);  // every middle row falls on this one
    } else {
      // Rows wholly above or below the window draw nothing.
      const int64_t tallest = std::max({lh, int64_t(SizeOf(e, c[4].chip).height), int64_t(SizeOf(e, c[5].chip).height)});
      // Middle or right chips may be taller than the row step, so a row starting far above can
      // still reach into the window. With lh = 8, tallest = 32 and cy = -100, drawing starts at
      // row 7; row 9, from -28 to 4, is the first visible.
      const int64_t first = std::clamp<int64_t>((-tallest - cy) / lh - 1, 0, count);
      const int64_t last = std::clamp<int64_t>((int64_t(d->height) - cy) / lh + 1, first, count);
      for (int64_t k = first; k < last; ++k) FrameRow(e, *d, window, x, cy + k * lh, columns, c[3], c[4], c[5]);
    }
    cy += count * lh;
  }
  if (rows >= 2) {
    FrameRow(e, *d, window, x, cy, columns, c[6], c[7], c[8]);
    cy += SizeOf(e, c[6].chip).height;
  }
  const int64_t height = cy - y;
  if (!present || width <= 0 || height <= 0) return;
  const int64_t right = std::min<int64_t>(int64_t(x) + width, d->width), bottom = std::min<int64_t>(cy, d->height);
  const int64_t left = std::max<int64_t>(x, 0), top = std::max<int64_t>(y, 0);
  if (right > left && bottom > top) {
    PresentWindowRect(e, window, int(left), int(top), int(right - left), int(bottom - top));
  }
}

}  // namespace qelta
