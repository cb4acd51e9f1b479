// `LevelTable` and the weight rule, shared by gradations, fades, transitions and text.
//   level l applied to v: l < 128 gives (v x l) >> 7; l >= 128 gives v + (((255 - v) x (l - 128)) >> 7)
//   weight w moving a toward b: a + trunc((b - a) x w / 256), truncated toward zero
#pragma once

#include <array>
#include <cstdint>

namespace qelta {

using LevelRow = std::array<uint8_t, 256>;

// 256 rows of 256 bytes: LevelTable()[l][v]. Built once; never changes.
const std::array<LevelRow, 256>& LevelTable();

inline uint8_t LevelOf(int level, int v) {
  return level < 128 ? static_cast<uint8_t>((v * level) >> 7)
                     : static_cast<uint8_t>(v + (((255 - v) * (level - 128)) >> 7));
}

inline uint8_t Weigh(int a, int b, int w) {
  // Division of a signed value truncates toward zero, as the rule asks.
  return static_cast<uint8_t>(a + (b - a) * w / 256);
}

}  // namespace qelta
