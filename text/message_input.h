// What player input does to messages: the input side calls these when a click or key ends a
// click wait or hurries a message that is being typed.
#pragma once

#include <cstdint>

#include "host/engine.h"

namespace qelta {

// In mode 6: click-wait input := input_code (1 left button, 2 right, 4 middle, or a
// virtual-key code), and the click wait ends.
void EndClickWait(Engine& e, int32_t input_code);
// In mode 5: a click, Enter or Space while a message is typed.
void TypingInput(Engine& e);

}  // namespace qelta
