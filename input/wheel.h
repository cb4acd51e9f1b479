// The wheel: while it is enabled, every turn posts the script's list of window messages for
// that direction to the main window.
#pragma once

#include "host/engine.h"

namespace qelta {

// One wheel message; rotation > 0 is a turn away from the player.
void OnWheel(Engine& e, int rotation);

}  // namespace qelta
