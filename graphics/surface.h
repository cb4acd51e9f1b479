// The pixel memory of one window: a top-down bitmap of 8 bits (palette indices) or 24 bits
// (blue, green, red) per pixel, rows padded to a multiple of 8 pixels. Row y starts at
// bits + y x stride. Decoders write straight into it through `bits` and `stride`.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace qelta {

// Larger surfaces are refused: a script or a file asking for more is wrong, not a game.
constexpr int kMaxSurfaceSide = 16384;
constexpr size_t kMaxSurfaceBytes = size_t(256) << 20;

struct Surface {
  int width = 0, height = 0;  // the visible pixels
  int color = 8;              // bits per pixel: 8 or 24
  int stride = 0;             // bytes per row: width rounded up to 8, times color / 8
  std::vector<uint8_t> pixels;
  // The colour table of an 8-bit surface as 0x00RRGGBB; set from the display palette when the
  // surface is made and whenever the palette is applied.
  std::array<uint32_t, 256> colors{};
  uint32_t id = 0;

  uint8_t* bits() { return pixels.data(); }
  const uint8_t* bits() const { return pixels.data(); }
  uint8_t* Row(int y) { return pixels.data() + static_cast<size_t>(y) * stride; }
  const uint8_t* Row(int y) const { return pixels.data() + static_cast<size_t>(y) * stride; }
  int BytesPerPixel() const { return color / 8; }
};

// The padded row width in pixels.
inline int DibWidth(int width) { return (width + 7) / 8 * 8; }

// True when a surface of this size and depth may be made.
inline bool SurfaceSizeAllowed(int width, int height, int color) {
  if (color != 8 && color != 24) return false;
  if (width <= 0 || height <= 0 || width > kMaxSurfaceSide || height > kMaxSurfaceSide) return false;
  return static_cast<size_t>(DibWidth(width)) * (color / 8) * height <= kMaxSurfaceBytes;
}

}  // namespace qelta
