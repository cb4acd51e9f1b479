// Rendering text into the kanji window: the message font's glyphs at the mask's origin, gaiji
// codes from the gaiji strip, bold spreading. Extents come back in window pixels (halved in
// anti-alias mode, where the mask holds the text at twice the size).
#pragma once

#include <string_view>

#include "text/text_state.h"

namespace qelta {

struct Extent {
  int w = 0, h = 0;
  bool operator==(const Extent&) const = default;
};

// The strip glyph of a gaiji code, or -1 for a code outside the gaiji table.
int GaijiIndex(uint16_t code);

// The extent in mask pixels of text in the message font, `extra` mask pixels after each
// character.
Extent MeasureMask(TextState& t, std::string_view text, int extra);
// The extent in window pixels of text with no extra (halved in anti-alias mode).
Extent MeasureText(TextState& t, std::string_view text);

// Renders text left to right with `extra` window pixels after each character (doubled in the
// mask in anti-alias mode); bold spreads the result. Returns the extent in window pixels.
Extent RenderHorizontal(TextState& t, std::string_view text, int extra, bool bold);
// Renders text top to bottom with `gap` window pixels between characters.
Extent RenderVertical(TextState& t, std::string_view text, int gap, bool bold);

}  // namespace qelta
