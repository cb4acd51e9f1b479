#pragma once

#include "host/engine.h"

namespace qelta {

// Key messages from the main window or a sub-window, with the key's virtual-key code.
void OnKeyDown(Engine& e, int virtual_key);
void OnKeyUp(Engine& e, int virtual_key);

}  // namespace qelta
