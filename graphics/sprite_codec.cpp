/*
 * Turns a rectangle of pixels into the run records that ForEachSpriteRun decodes, measuring each
 * row as alternating transparent and opaque stretches.
 */
#include "graphics/sprite_codec.h"

#include <cstring>

namespace qelta {
namespace {

// Writes the low 32 bits, lowest byte first, whatever the host's byte order.
void PutCount(std::vector<uint8_t>* out, size_t n) {
  const uint32_t u = static_cast<uint32_t>(n);
  out->insert(out->end(), {uint8_t(u), uint8_t(u >> 8), uint8_t(u >> 16), uint8_t(u >> 24)});
}

}  // namespace

// An 8-bit row 0 0 7 8 0 with key 0 becomes a skip of 2, a run of 2 holding 7 8, then the end
// byte. Counts are in units, hence the factor bpp.
std::vector<uint8_t> EncodeSpriteRuns(std::span<const uint8_t> pixels, int width, int height, int bytes_per_pixel,
                                      const uint8_t* key) {
  std::vector<uint8_t> out;
  const size_t bpp = static_cast<size_t>(bytes_per_pixel), row_bytes = bpp * static_cast<size_t>(width);
  auto transparent = [&](const uint8_t* p) { return std::memcmp(p, key, bpp) == 0; };
  for (int row = 0; row < height; ++row) {
    const uint8_t* line = pixels.data() + row_bytes * static_cast<size_t>(row);
    // Starts anew in each row, which is how trailing transparent pixels are dropped.
    size_t skipped = 0;  // transparent pixels not yet written
    for (int x = 0; x < width;) {
      if (transparent(line + bpp * x)) {
        ++skipped;
        ++x;
        continue;
      }
      if (skipped) {
        out.push_back(0x03);
        PutCount(&out, skipped * bpp);
        skipped = 0;
      }
      int end = x;
      while (end < width && !transparent(line + bpp * end)) ++end;
      out.push_back(0x01);
      PutCount(&out, bpp * static_cast<size_t>(end - x));
      out.insert(out.end(), line + bpp * x, line + bpp * end);
      x = end;
    }
    out.push_back(row + 1 < height ? 0x02 : 0x00);
  }
  return out;
}

}  // namespace qelta
