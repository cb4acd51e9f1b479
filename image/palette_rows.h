// Where the rows of a palette picture go: an 8-bit target (indices plus the palette offset) or
// a 24-bit one (the colours of a palette), clipped to the target, transparent indices skipped.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

#include "image/image_types.h"
#include "image/pair_stream.h"

namespace qelta {

// The visible part of a width x height picture at (x, y): the rows to decode are [0, rows)
// (the rows above `clip.top` are decoded but not drawn).
struct PaletteClip {
  ClipRect clip;
  int rows = 0;  // 0: nothing is visible, nothing needs decoding
};
inline PaletteClip ClipPaletteImage(int32_t x, int32_t y, int width, int height, const ImageTarget& target) {
  PaletteClip c;
  c.clip = ClipToTarget(x, y, width, height, target);
  if (!c.clip.empty()) c.rows = c.clip.bottom;
  return c;
}

class IndexRows final : public PaletteRowWriter {
 public:
  IndexRows(const ImageTarget& target, int32_t x, int32_t y, const ClipRect& clip, uint8_t offset, int32_t transparent)
      : target_(target), x_(x), y_(y), clip_(clip), offset_(offset), transparent_(transparent) {}

  void Row(int row, const uint8_t* indices) override {
    if (row < clip_.top) return;
    uint8_t* d = target_.pixels + (int64_t{y_} + row) * target_.stride + (int64_t{x_} + clip_.left);
    const uint8_t* s = indices + clip_.left;
    const int n = clip_.right - clip_.left;
    if (transparent_ < 0 && offset_ == 0) {
      std::memcpy(d, s, static_cast<size_t>(n));
    } else if (transparent_ < 0) {
      for (int i = 0; i < n; ++i) d[i] = static_cast<uint8_t>(s[i] + offset_);
    } else {
      const uint8_t t = static_cast<uint8_t>(transparent_);
      for (int i = 0; i < n; ++i)
        if (s[i] != t) d[i] = static_cast<uint8_t>(s[i] + offset_);
    }
  }

 private:
  ImageTarget target_;
  int32_t x_, y_;
  ClipRect clip_;
  uint8_t offset_;
  int32_t transparent_;
};

class ColourRows final : public PaletteRowWriter {
 public:
  // `palette` in platform order (0x00RRGGBB); read when each row is written.
  ColourRows(const ImageTarget& target, int32_t x, int32_t y, const ClipRect& clip,
             const std::array<uint32_t, 256>& palette, int32_t key)
      : target_(target), x_(x), y_(y), clip_(clip), palette_(palette), key_(key) {}

  void Row(int row, const uint8_t* indices) override {
    if (row < clip_.top) return;
    uint8_t* d = target_.pixels + (int64_t{y_} + row) * target_.stride + 3 * (int64_t{x_} + clip_.left);
    const uint8_t* s = indices + clip_.left;
    const int n = clip_.right - clip_.left;
    for (int i = 0; i < n; ++i, d += 3) {
      if (key_ >= 0 && s[i] == key_) continue;
      const uint32_t c = palette_[s[i]];
      d[0] = static_cast<uint8_t>(c);
      d[1] = static_cast<uint8_t>(c >> 8);
      d[2] = static_cast<uint8_t>(c >> 16);
    }
  }

 private:
  ImageTarget target_;
  int32_t x_, y_;
  ClipRect clip_;
  const std::array<uint32_t, 256>& palette_;
  int32_t key_;
};

}  // namespace qelta
