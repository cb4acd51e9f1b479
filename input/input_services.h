// What input hands to subsystems that arrive later: the choice selection (wait mode 9) and the
// debug monitors. Until they exist, the placeholder bodies in host/pending_services.cpp do
// nothing.
#pragma once

#include "host/engine.h"

namespace qelta {

// The input that the choice selection receives in wait mode 9. The selection input register
// has been set already where the input carries a code.
enum class SelectionInputKind {
  Tab,            // Tab: the tab action
  Confirm,        // Enter or Space
  Up, Down, Left, Right,  // arrows and numeric pad 8, 2, 4, 6
  Cancel,         // numeric pad 0
  Key,            // any other key (code)
  KeyRelease,     // Enter or Space released (code)
  Press,          // primary button down on (window, x, y), not taken by a click region
  Release,        // primary button up on (window, x, y), not taken by a click region
  ButtonAction,   // secondary or middle button up (code 2 or 4)
  Pointer,        // the pointer moved to (window, x, y) outside every click region
};

struct SelectionInputEvent {
  SelectionInputKind kind = SelectionInputKind::Key;
  int code = 0;
  int window = 0, x = 0, y = 0;
};

// The choice selection's reaction to one input.
void SelectionInput(Engine& e, const SelectionInputEvent& input);
// True when the running selection uses the key as a choice key (D, F, P, R and W are otherwise
// the monitor shortcuts).
bool SelectionTakesKey(Engine& e, int virtual_key);

// Shift with D, F, P, R or W: opens the debug, file, palette, register or window monitor.
void OpenMonitorByShortcut(Engine& e, int virtual_key);

}  // namespace qelta
