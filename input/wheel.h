// The wheel: while it is enabled, every turn posts the script's list of window messages for
// that direction to the main window.
#pragma once

#include "engine/engine.h"
#include "input/input_state.h"

namespace qelta {

// One wheel message; rotation > 0 is a turn away from the player.
void OnWheel(Engine& e, int rotation);

}  // namespace qelta
