// The sound subsystem's part of the engine's start and end.
#pragma once

#include "engine/engine.h"

namespace qelta {

// Clears the sound state for a run; opens the output at once when the run is dumped, so that
// the dump starts at time 0.
void SoundInitPre(Engine& e);
// Stops every player, closes the output and frees the sound images; harmless when nothing
// started.
void SoundShutdown(Engine& e);

}  // namespace qelta
