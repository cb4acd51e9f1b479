#pragma once

#include "engine/engine.h"
#include "input/input_state.h"

namespace qelta {

// The runtime reset's share: the click-wait and key-hook tables, the release-on-press flag and
// the click regions are cleared, and the wheel is switched off. Press tracking and input
// enabled belong to the window and stay.
void InputRuntimeReset(Engine& e);

}  // namespace qelta
