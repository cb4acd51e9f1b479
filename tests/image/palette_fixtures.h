// Palette pictures for tests, made by our encoder.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "image/palette_image.h"
#include "image/palette_image_encode.h"

namespace qelta::test {

// Palette entry i of the fixtures, 0x00RRGGBB.
inline uint32_t Colour(int i) { return uint32_t(i) << 16 | uint32_t(255 - i) << 8 | uint32_t(i * 3 % 256); }

// A picture of the given indices (rows top to bottom), every palette entry stored: Colour(i)
// for PS1, grey levels i * 17 for Image16.
inline PaletteImage PalettePicture(PaletteImageFormat format, int width, int height, const std::function<uint8_t(int, int)>& pixel) {
  PaletteImage p;
  p.header.format = format;
  p.header.flags = format == PaletteImageFormat::Ps1 ? 0x20 : 0;
  p.image.width = width;
  p.image.height = height;
  p.image.bits = 8;
  p.image.stride = static_cast<size_t>(width);
  p.image.pixels.resize(p.image.stride * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) p.image.row(y)[x] = pixel(x, y);
  const int entries = format == PaletteImageFormat::Ps1 ? 256 : 16;
  for (int i = 0; i < entries; ++i) {
    p.image.palette[i] = format == PaletteImageFormat::Ps1 ? Colour(i) : uint32_t(i) * 0x111111u;
    p.stored[i] = true;
  }
  return p;
}

inline std::vector<uint8_t> Encode(const PaletteImage& p) {
  std::vector<uint8_t> out;
  const ImageStatus s = EncodePaletteImage(p, out);
  EXPECT_TRUE(s.ok()) << ImageFaultText(s);
  return out;
}

inline uint8_t Noise(int x, int y, int range) {
  uint32_t h = uint32_t(x) * 2654435761u ^ uint32_t(y) * 40503u;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  return static_cast<uint8_t>((h >> 15) % uint32_t(range));
}

}  // namespace qelta::test
