// The sound subsystem's part of the engine's start and end.
#pragma once

#include "engine/engine.h"

namespace qelta {

// Stops every player, closes the output and frees the sound images; harmless when nothing
// started.
void SoundShutdown(Engine& e);

}  // namespace qelta
