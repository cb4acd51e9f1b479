// The tables and sizes the blocking transitions work with: `SineTable`, `RampTable` and
// `EffectWidth` x `EffectHeight` (window 0's size).
#pragma once

#include "engine/engine.h"
#include "graphics/graphics_state.h"

namespace qelta {

// Builds both tables and takes window 0's size. Start-up runs it once window 0 exists, so no
// transition ever runs with unbuilt tables; scripts run it again by op 768 sub 0.
void BuildTransitionTables(Engine& e);

}  // namespace qelta
