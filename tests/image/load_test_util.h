// Helpers of the picture load tests: a 24-bit gradient and the pixels that
// _window_to_registers hands back.
#pragma once

#include <cstdint>

#include "image/image_types.h"
#include "support/engine_harness.h"

namespace qelta::test {

// A picture whose pixel (x, y) is blue x, green y, red 200.
inline DecodedImage Gradient(int width, int height) {
  DecodedImage image;
  image.width = width;
  image.height = height;
  image.bits = 24;
  image.stride = static_cast<size_t>(width) * 3;
  image.pixels.resize(image.stride * height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      uint8_t* p = image.row(y) + 3 * x;
      p[0] = static_cast<uint8_t>(x);
      p[1] = static_cast<uint8_t>(y);
      p[2] = 200;
    }
  return image;
}

// The pixel (x, y) of a w-wide rectangle that _window_to_registers copied from register `first` on.
inline uint32_t PixelFromRegisters(const Harness& h, int w, int x, int y, size_t first = 3000) {
  uint32_t bgr = 0;
  for (int c = 0; c < 3; ++c) {
    const size_t byte = (static_cast<size_t>(y) * w + x) * 3 + c;
    const uint32_t word = static_cast<uint32_t>(h.reg(first + byte / 4));
    bgr |= ((word >> (8 * (byte % 4))) & 0xFF) << (8 * c);
  }
  return bgr;  // blue in the low byte
}

}  // namespace qelta::test
