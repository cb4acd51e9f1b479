#include "host/window_messages.h"

namespace qelta {

// The close box reaches scripts as menu command 65534, through the menu hook; without a hook
// it does nothing. Keys, buttons and the wheel arrive with the input subsystem.
void HandleInput(Engine&, const InputEvent&) {}

}  // namespace qelta
