// The pair-copy code of the palette image formats (the 256-colour PS1 and the 16-colour
// Image16 pictures). Pixels are coded in pairs; each step is either a run of literal pairs or
// a copy of N pairs from one of twelve fixed neighbouring positions:
//   position code   2 bits v: 0, 1 are codes 0, 1; 2 is 2 + one bit; 3 is followed by 2 bits
//                   u: u < 3 gives 4 + u, else 2 bits w: w < 3 gives 7 + w, else 10 + one bit
//   pair count N    Elias gamma: 1 is N = 1; 0, then n - 1 zeros, then 1, then n value bits
//                   v is N = 2^n + v
//   colour (Image16 only): the position k of the colour in its move-to-front row, coded as
//                   0 b (k = b), 1 0 b (2 + b), 1 1 0 bb (4 + bb), 1 1 1 bbb (8 + bbb)
// Bits are read from the low end of each byte first; a field's first bit is its bit 0.
#pragma once

#include <array>
#include <bit>
#include <cstdint>

#include "image/bit_reader.h"

namespace qelta {

constexpr int kPositionCodeCount = 12;
// After a literal run there is no previous code: the next code always copies.
constexpr uint8_t kNoPreviousCode = 255;

// Where a copy reads from: dx pixels to the left of and dy rows above the pair being decoded
// (a negative dx lies to the right).
struct PairOffset {
  int dx, dy;
};
constexpr std::array<PairOffset, kPositionCodeCount> kPairOffsets = {{
    {0, 2}, {2, 0}, {0, 1}, {2, 2}, {0, 4}, {-2, 1}, {-2, 2}, {2, 1}, {2, 4}, {-2, 4}, {4, 2}, {-4, 2},
}};

// The distance back in pixels of a code, for rows of row_length pixels.
constexpr int64_t CodeDistance(int code, int64_t row_length) {
  return kPairOffsets[code].dx + kPairOffsets[code].dy * row_length;
}

// The farthest a code reaches back is 4 rows and 2 pixels.
constexpr int64_t FarthestDistance(int64_t row_length) { return 4 * row_length + 2; }

struct PrefixCode {
  uint8_t value = 0, length = 0;
};

constexpr unsigned kPositionCodeBits = 7;  // the longest position code
constexpr std::array<PrefixCode, 128> MakePositionCodes() {
  std::array<PrefixCode, 128> t{};
  for (unsigned v = 0; v < 128; ++v) {
    const unsigned a = v & 3, u = (v >> 2) & 3, w = (v >> 4) & 3;
    if (a < 2) t[v] = {uint8_t(a), 2};
    else if (a == 2) t[v] = {uint8_t(2 + u % 2), 3};
    else if (u < 3) t[v] = {uint8_t(4 + u), 4};
    else if (w < 3) t[v] = {uint8_t(7 + w), 6};
    else t[v] = {uint8_t(10 + ((v >> 6) & 1)), 7};
  }
  return t;
}
inline constexpr std::array<PrefixCode, 128> kPositionCodes = MakePositionCodes();

constexpr unsigned kColourCodeBits = 6;  // the longest colour position code
constexpr std::array<PrefixCode, 64> MakeColourCodes() {
  std::array<PrefixCode, 64> t{};
  for (unsigned v = 0; v < 64; ++v) {
    if ((v & 1) == 0) t[v] = {uint8_t((v >> 1) & 1), 2};
    else if ((v & 2) == 0) t[v] = {uint8_t(2 + ((v >> 2) & 1)), 3};
    else if ((v & 4) == 0) t[v] = {uint8_t(4 + ((v >> 3) & 3)), 5};
    else t[v] = {uint8_t(8 + ((v >> 3) & 7)), 6};
  }
  return t;
}
inline constexpr std::array<PrefixCode, 64> kColourCodes = MakeColourCodes();

// Needs kPositionCodeBits bits in the reader.
[[gnu::always_inline]] inline int ReadPositionCode(LsbBitReader& bits) {
  const PrefixCode c = kPositionCodes[bits.Peek(kPositionCodeBits)];
  bits.Skip(c.length);
  return c.value;
}

// The longest count exponent: 2^31 + 31 value bits still fits 32 bits.
constexpr unsigned kMaxCountExponent = 31;

// Reads a pair count; false when its exponent exceeds kMaxCountExponent (a damaged stream).
[[gnu::always_inline]] inline bool ReadPairCount(LsbBitReader& bits, uint32_t* count) {
  bits.Refill();
  if (bits.Read(1)) {
    *count = 1;
    return true;
  }
  const uint32_t window = bits.Peek(32);
  const unsigned zeros = window == 0 ? 32 : static_cast<unsigned>(std::countr_zero(window));
  const unsigned n = zeros + 1;
  if (n > kMaxCountExponent) {
    bits.Skip(zeros);  // so that a caller sees whether the zeros ran past the data
    return false;
  }
  bits.Skip(zeros + 1);
  bits.Refill();
  *count = (uint32_t{1} << n) + bits.Read(n);
  return true;
}

// Needs kColourCodeBits bits in the reader.
[[gnu::always_inline]] inline int ReadColourPosition(LsbBitReader& bits) {
  const PrefixCode c = kColourCodes[bits.Peek(kColourCodeBits)];
  bits.Skip(c.length);
  return c.value;
}

// The Image16 colour table: one move-to-front row of the 16 colour indices per previous
// colour. Row r starts as (16 - r - i) mod 16 at position i.
struct ColourTable {
  std::array<std::array<uint8_t, 16>, 16> rows;

  ColourTable() { Reset(); }
  void Reset() {
    for (int r = 0; r < 16; ++r)
      for (int i = 0; i < 16; ++i) rows[r][i] = static_cast<uint8_t>((32 - r - i) % 16);
  }
  // The colour at position k of the row of `previous`, moved to the front of that row.
  uint8_t Take(int previous, int k) {
    std::array<uint8_t, 16>& row = rows[previous & 15];
    const uint8_t colour = row[k];
    for (int i = k; i > 0; --i) row[i] = row[i - 1];
    row[0] = colour;
    return colour;
  }
  // The position of `colour` in the row of `previous`.
  int Find(int previous, uint8_t colour) const {
    const std::array<uint8_t, 16>& row = rows[previous & 15];
    for (int i = 0; i < 16; ++i)
      if (row[i] == colour) return i;
    return -1;
  }
};

// Writers of the same fields, for the encoder.
inline void PutPositionCode(LsbBitWriter& out, int code) {
  if (code < 2) {
    out.Put(uint32_t(code), 2);
  } else if (code < 4) {
    out.Put(2, 2);
    out.Put(uint32_t(code - 2), 1);
  } else if (code < 7) {
    out.Put(3, 2);
    out.Put(uint32_t(code - 4), 2);
  } else if (code < 10) {
    out.Put(3 | 3 << 2, 4);
    out.Put(uint32_t(code - 7), 2);
  } else {
    out.Put(3 | 3 << 2 | 3 << 4, 6);
    out.Put(uint32_t(code - 10), 1);
  }
}

inline void PutPairCount(LsbBitWriter& out, uint32_t count) {
  if (count == 1) {
    out.Put(1, 1);
    return;
  }
  const unsigned n = static_cast<unsigned>(std::bit_width(count)) - 1;  // count = 2^n + v
  out.Put(0, 1);
  for (unsigned i = 1; i < n; ++i) out.Put(0, 1);
  out.Put(1, 1);
  for (unsigned i = 0; i < n; ++i) out.Put((count >> i) & 1, 1);
}

inline void PutColourPosition(LsbBitWriter& out, int k) {
  if (k < 2) {
    out.Put(uint32_t(k) << 1, 2);
  } else if (k < 4) {
    out.Put(1 | uint32_t(k - 2) << 2, 3);
  } else if (k < 8) {
    out.Put(3 | uint32_t(k - 4) << 3, 5);
  } else {
    out.Put(7 | uint32_t(k - 8) << 3, 6);
  }
}

}  // namespace qelta
