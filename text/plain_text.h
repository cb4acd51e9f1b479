// Plain text: a string in the plain font drawn straight into a window's pixels in an RGB
// colour, transparent around the glyphs, without decorations or anti-aliasing.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/engine.h"
#include "text/glyph_render.h"
#include "text/text_state.h"

namespace qelta {

// Draws at (x, y) and returns the text's extent. `rgb` is 0x00BBGGRR; an 8-bit window takes
// the nearest colour of its colour table.
Extent DrawPlainText(Engine& e, int window, int32_t x, int32_t y, uint32_t rgb, std::string_view text);

}  // namespace qelta
