// The decoding loop of the pair-copy code, shared by the PS1 and Image16 decoders.
//
// Decoded pixels pass through a ring of pixel slots. The format's own ring holds 4096 slots,
// which reaches 4 rows and 2 pixels back only in rows of up to 1022 pixels; this ring is as
// large as the farthest reference of the picture's rows needs (never smaller than 4096), so a
// wide picture decodes as its codes say. It starts zeroed, and a reference to a pixel that
// is not decoded yet is refused, so what it held before never matters.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "image/bit_reader.h"
#include "image/image_types.h"
#include "image/pair_codes.h"

namespace qelta {

// Receives each picture row as soon as its last pair is decoded: `width` file indices.
class PaletteRowWriter {
 public:
  virtual void Row(int row, const uint8_t* indices) = 0;

 protected:
  ~PaletteRowWriter() = default;
};

inline ImageStatus PairStreamFault(const std::string& what, int row) {
  return ImageStatus::Fail(ImageFault::Malformed, what + ", in row " + std::to_string(row));
}

// Decodes `rows` rows of `width` pixels (even, > 0). `first` is the first pair, already read.
// `literal(bits, previous_pixel, pair)` reads one literal pair after a Refill (at most 32 bits).
template <class Literal>
ImageStatus DecodePairStream(LsbBitReader& bits, int width, int rows, const uint8_t first[2], Literal&& literal,
                             PaletteRowWriter& out) {
  const uint64_t row_pairs = static_cast<uint64_t>(width) / 2;
  const uint64_t total = row_pairs * static_cast<uint64_t>(rows);
  if (total == 0) return ImageStatus::Ok();

  size_t ring_pixels = 4096;
  while (ring_pixels < static_cast<size_t>(FarthestDistance(width))) ring_pixels *= 2;
  std::vector<uint8_t> ring(ring_pixels, 0);
  std::vector<uint8_t> wrapped(static_cast<size_t>(width));
  uint8_t* const r = ring.data();
  const uint64_t ring_pairs = ring_pixels / 2;
  const uint64_t pair_mask = ring_pairs - 1;

  uint64_t w = 0;  // pairs decoded
  uint64_t row_end = row_pairs;
  int row = 0;
  // The row just completed goes out unless the stream already ran past its end.
  auto finish_row = [&]() {
    if (bits.Overrun()) return false;
    const uint64_t start = (w - row_pairs) & pair_mask;
    const uint8_t* pixels = r + 2 * start;
    if (start + row_pairs > ring_pairs) {
      const size_t head = static_cast<size_t>(2 * (ring_pairs - start));
      std::memcpy(wrapped.data(), pixels, head);
      std::memcpy(wrapped.data() + head, r, static_cast<size_t>(width) - head);
      pixels = wrapped.data();
    }
    out.Row(row, pixels);
    ++row;
    row_end += row_pairs;
    return true;
  };
  auto ends_early = [&] { return PairStreamFault("the pixel data ends early", row); };
  // Past the end of the data every bit reads 0: whatever follows is the data's end, not a code.
  auto damaged = [&](const std::string& what) { return bits.Overrun() ? ends_early() : PairStreamFault(what, row); };

  std::memcpy(r, first, 2);
  w = 1;
  if (w == row_end && !finish_row()) return ends_early();

  int previous = 0;
  while (w < total) {
    bits.Refill();
    const int code = ReadPositionCode(bits);
    if (code == previous) {
      for (;;) {
        bits.Refill();
        uint8_t pair[2];
        literal(bits, r[(2 * w - 1) & (ring_pixels - 1)], pair);
        std::memcpy(r + 2 * (w & pair_mask), pair, 2);
        ++w;
        previous = kNoPreviousCode;
        if (w == row_end && !finish_row()) return ends_early();
        if (w == total || !bits.Read(1)) break;
      }
      continue;
    }
    previous = code;
    uint32_t count = 0;
    if (!ReadPairCount(bits, &count)) return damaged("a copy of more than 2^32 pairs");
    const int64_t distance = CodeDistance(code, width);
    if (distance <= 0 || static_cast<uint64_t>(distance) > 2 * w)
      return damaged("a copy from " + std::to_string(distance) + " pixels back, before the first pixel");
    const uint64_t back = static_cast<uint64_t>(distance) / 2;
    // A copy never runs past the end of the picture.
    uint64_t left = std::min<uint64_t>(count, total - w);
    while (left > 0) {
      const uint64_t dst = w & pair_mask, src = (w - back) & pair_mask;
      const uint64_t run = std::min({left, row_end - w, ring_pairs - dst, ring_pairs - src});
      if (back >= run) {
        std::memmove(r + 2 * dst, r + 2 * src, static_cast<size_t>(2 * run));
      } else {
        // Overlapping: the copy repeats the pairs it has just written.
        for (uint64_t i = 0; i < run; ++i) std::memcpy(r + 2 * (dst + i), r + 2 * (src + i), 2);
      }
      w += run;
      left -= run;
      if (w == row_end && !finish_row()) return ends_early();
    }
  }
  return ImageStatus::Ok();
}

}  // namespace qelta
