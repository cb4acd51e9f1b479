// The text area of a window (the text fields of its record): where messages are laid out,
// where the cursor stands, and how the area is cleared for a new page. In vertical writing the
// area's left field is its right edge and the indent is a y.
#pragma once

#include <cstdint>

#include "engine/engine.h"
#include "text/text_state.h"

namespace qelta {

void SetTextArea(Engine& e, int window, int32_t x, int32_t y, int32_t w, int32_t h);
// Indent and cursor back to the area's corner.
void HomeTextArea(Engine& e, int window);
// Cursor to the indent position of the first line.
void IndentHomeTextArea(Engine& e, int window);
// Fills the area with the clear colour, or copies the clear source over it, and presents it.
void ClearTextArea(Engine& e, int window);
void MoveTextArea(Engine& e, int window, int32_t x, int32_t y);

}  // namespace qelta
