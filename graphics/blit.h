// The rectangle copy with an optional transparent key, the rectangle fill, and the plain
// presentation of a rectangle. A `copy` or `cls` with an effect on a shown window is recorded
// for the gradual effect instead of drawn (result 1).
#pragma once

#include <array>
#include <cstdint>

#include "engine/engine.h"
#include "graphics/graphics_state.h"

namespace qelta {

// A window and a position in it.
struct At {
  int window;
  int x, y;
};

// The key of a copy resolved for its source: none, an index (8-bit source) or a colour.
struct CopyKey {
  bool keyed = false;
  uint8_t index = 0;
  std::array<uint8_t, 3> bgr{};  // blue, green, red
};

// 1 when an effect was started, else 0.
int Copy(Engine& e, int effect, int32_t key, bool key_is_rgb, At s, int w, int h, At d, bool present);
int Cls(Engine& e, int effect, int32_t color, bool color_is_rgb, At at, int w, int h, bool present);
// Copies a rectangle of a surface to the same place of its OS window (the main window for an
// off-screen window).
void ShowRect(Engine& e, int window, int x, int y, int w, int h);

// Resolves a script key for a source of the given depth.
CopyKey ResolveKey(Engine& e, int32_t key, bool key_is_rgb, int source_color);
// The bytes blue, green, red of a palette index (through `SourcePalette`) or an RGB colour.
std::array<uint8_t, 3> ColorBytes(Engine& e, int32_t color, bool is_rgb);

// The immediate copy of an already clipped rectangle.
void CopyPixels(Engine& e, const Surface& s, int sx, int sy, Surface& d, int dx, int dy, int w, int h,
                const CopyKey& key);
// The fill of an already clipped rectangle.
void FillPixels(Surface& s, int x, int y, int w, int h, uint8_t index, const std::array<uint8_t, 3>& bgr);

}  // namespace qelta
