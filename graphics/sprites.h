// Sprites: rectangles of pixels kept in the sprite arena, their transparent pixels run-length
// coded, drawn whole.
#pragma once

#include <cstdint>

#include "engine/engine.h"

namespace qelta {

// Draws sprite n into the window at (x, y); presents it when asked and the window is shown.
void PutSprite08(Engine& e, int32_t n, int32_t window, int32_t x, int32_t y, bool present);

}  // namespace qelta
