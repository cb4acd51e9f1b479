/*
 * Tabulates LevelOf on the first call and returns that same table afterwards.
 */
#include "graphics/levels.h"

namespace qelta {

const std::array<LevelRow, 256>& LevelTable() {
  static const std::array<LevelRow, 256> table = [] {
    std::array<LevelRow, 256> t{};
    for (int l = 0; l < 256; ++l) {
      // Row 128 leaves v unchanged; row 255 lifts 0 only to 253.
      for (int v = 0; v < 256; ++v) t[l][v] = LevelOf(l, v);
    }
    return t;
  }();
  return table;
}

}  // namespace qelta
