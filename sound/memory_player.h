// The memory player: one sound image at a time, played from memory (the path of the opcodes
// 98 and 99, and of the channels when their own output is not in use).
#pragma once

#include <memory>

#include "engine/engine.h"
#include "sound/sound_state.h"

namespace qelta {

// Plays the sound from its start, once or looping, stopping what played before; null stops.
// wait: the call returns when the sound has played (the clock moves to its end).
void PlayMemorySound(Engine& e, std::shared_ptr<const SoundImage> sound, bool loop, bool wait);
void StopMemoryPlayer(Engine& e);
bool MemoryPlayerPlaying(Engine& e);

}  // namespace qelta
