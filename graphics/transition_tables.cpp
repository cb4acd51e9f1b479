/*
 * Fills the sine and ramp tables and copies window 0's size beside them, so window 0 must have its
 * size first.
 */
#include "graphics/transition_tables.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "graphics/graphics_state.h"

namespace qelta {

void BuildTransitionTables(Engine& e) {
  TransitionTables& t = e.graphics.transitions;
  for (int a = 0; a < 32; ++a) {
    for (int j = 0; j < 128; ++j) {
      t.sine[a][j] = static_cast<uint8_t>(std::trunc(a * std::sin(std::numbers::pi * j / 64) * 4 + 128));
    }
  }
  for (int k = 0; k < 256; ++k) {
    // Row 0 is all 255, row 255 all 0; between them k=100, i=50 gives 105.
    for (int i = 0; i < 256; ++i) t.ramp[k][i] = static_cast<uint8_t>(std::clamp(i - 2 * k + 255, 0, 255));
  }
  const WindowRecord& screen = e.graphics.windows[0];
  t.width = screen.width;
  t.height = screen.height;
}

}  // namespace qelta
