// The menu, key, timer and exit event hooks, and entering an event handler from outside the
// script.
#pragma once

#include "engine/engine.h"
#include "script/script_state.h"

namespace qelta {

// Runs the hook's handler as a subroutine in a wait mode 0 pushed above the current mode.
// Returns false when entering failed (reported; the engine was stopped). A hook whose label
// lies in a script that has been released is switched off instead.
bool EnterEventHook(Engine& e, EventHook& hook);

// The timer event of the event check, when its hook is on. False when entering failed.
bool EnterTimerEvent(Engine& e);
// The menu event (menu commands, the close box as 65534). Returns true when a hook took it.
bool EnterMenuEvent(Engine& e, int32_t command, bool* failed);
// The key event, with the key code and state the script reads back.
bool EnterKeyEvent(Engine& e, int32_t code, int32_t state, bool* failed);

// Hooks in label mode point into the current images; loading a script or a game clears them.
void ClearLabelModeHooks(Engine& e);

}  // namespace qelta
