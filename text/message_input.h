// What player input does to messages: the input side calls these when a click or key ends a
// click wait or hurries a message that is being typed. Both do nothing outside their mode.
#pragma once

#include <cstdint>

#include "engine/engine.h"
#include "text/text_state.h"

namespace qelta {

// In mode 6: click-wait input := input_code (1 left button, 2 right, 4 middle, or a
// virtual-key code), and the click wait ends: the mark is removed and, when the area was
// full, the area is cleared for the next page. Typing (mode 5 below) goes on at the next tick.
void EndClickWait(Engine& e, int32_t input_code);
// In mode 5: the release of the left button (input code 1) or of Enter or Space (13, 32) while
// a message is typed. When the system library has enabled it, the next typing step draws the
// rest of the page; a key released within the key-release delay after a click wait does not.
void TypingInput(Engine& e, int32_t input_code = 1);

}  // namespace qelta
