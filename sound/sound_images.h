// The sound image table: 256 slots of complete WAVE images, loaded from WA1, WAVE or Ogg
// files and decoded in memory.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "sound/sound_state.h"

namespace qelta {

// The slot's entry; an index outside 0-255 is a script fault.
std::shared_ptr<const SoundImage>& SoundImageSlot(Engine& e, int64_t slot);

// How a failure to decode is told: a message box (the sound image loads, after which the engine
// stops), or only a line in the log (a channel's own load, after which the game goes on).
enum class DecodeFailures { Shown, Logged };

// A sound file decoded into a WAVE image; null after a failure, which has been reported.
// `for_memory_player` applies the rate conversions the memory player needs.
std::shared_ptr<const SoundImage> DecodeSoundFile(Engine& e, const std::string& name, bool for_memory_player,
                                                  DecodeFailures failures = DecodeFailures::Shown);

// Runs `decode` again while it fails and the player answers Retry to the message (Shift-JIS);
// false after Cancel. A failed decode is never kept as if it had succeeded.
bool DecodeWithRetry(Engine& e, const std::function<bool()>& decode, const std::string& message);

// Loads the file into the slot (freed first). 0, or -1 after the failure's message, with the
// engine stopped.
int LoadSoundImage(Engine& e, int64_t slot, const std::string& name);

void FreeSoundImages(Engine& e);

}  // namespace qelta
