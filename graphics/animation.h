// The animation slots: 32 drawing programs that the scheduler steps while the script waits or
// runs (the click-wait mark of messages is one of them).
#pragma once

#include <cstdint>

#include "engine/engine.h"
#include "graphics/graphics_state.h"

namespace qelta {

// A program that runs this many commands in one tick without waiting loops: its slot stops.
constexpr int kAnimationCommandsPerTick = 4096;

// The runtime reset: stepping off, the phase at 11, all 32 slots stepped, every slot inactive
// at position 0 with no delay; phase masks and programs stay.
void ResetAnimation(Engine& e);
// Starts a slot from its first command (active, position 0, no delay). Slot numbers outside
// 0-31 are ignored.
void StartAnimation(Engine& e, int32_t slot);
void StopAnimation(Engine& e, int32_t slot);
void StopAllAnimations(Engine& e);

// The background service of every event check: the phase moves on; with stepping on, every
// stepped slot whose phase flag is set runs its program until it waits or ends. A slot whose
// program goes wrong (a position or jump outside the program, an unknown code, operands the
// operation refuses, no wait within the command cap) stops, with a line in the log.
void AnimationTick(Engine& e);

}  // namespace qelta
