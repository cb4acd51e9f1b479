// What the main window does with input between ticks.
#pragma once

#include "host/engine.h"

namespace qelta {

void HandleInput(Engine& e, const InputEvent& event);

}  // namespace qelta
