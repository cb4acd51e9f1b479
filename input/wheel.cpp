/*
 * Goes through the list chosen by the sign of rotation in slot order and skips entries whose
 * message is 0; rotation 0 counts as toward.
 */
#include "input/wheel.h"

#include "input/menu_commands.h"
#include "input/input_state.h"

namespace qelta {

void OnWheel(Engine& e, int rotation) {
  const WheelState& w = e.input.wheel;
  if (w.enabled != 1) return;
  for (const WheelEntry& entry : rotation > 0 ? w.away : w.toward) {
    if (entry.message != 0) {
      PostMainWindowMessage(e, static_cast<uint32_t>(entry.message), static_cast<uint32_t>(entry.first), entry.second);
    }
  }
}

}  // namespace qelta
