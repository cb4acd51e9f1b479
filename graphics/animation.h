// The animation slots: 32 drawing programs that the scheduler steps while the script waits or
// runs (the click-wait mark of messages is one of them).
#pragma once

#include <cstdint>

#include "engine/engine.h"
#include "graphics/graphics_state.h"

namespace qelta {

// The runtime reset: stepping off, the phase at 11, all 32 slots stepped, every slot inactive
// at position 0 with no delay; phase masks and programs stay.
void ResetAnimation(Engine& e);
// Starts a slot from its first command (active, position 0, no delay). Slot numbers outside
// 0-31 are ignored.
void StartAnimation(Engine& e, int32_t slot);
void StopAnimation(Engine& e, int32_t slot);
void StopAllAnimations(Engine& e);

}  // namespace qelta
