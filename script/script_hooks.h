// The parts of script files and events that the host calls (their opcodes arrive with the
// script-file subsystem).
#pragma once

#include "engine/engine.h"
#include "script/script_state.h"

namespace qelta {

// The end of the script clears the menu-event, key-event (and its saved copy) and timer hooks.
void ClearEventHooksAtEnd(Engine& e);

}  // namespace qelta
