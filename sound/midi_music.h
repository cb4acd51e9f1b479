// MIDI music: a file played by the synthesiser inside the mixer, a number of times or until
// stopped; the playing flag drops when the last play has ended.
#pragma once

#include <cstdint>
#include <string>

#include "engine/engine.h"

namespace qelta {

// Plays the file (the game's name, found in the data folder, then the game's folder, then as
// given; a missing file asks Retry or Cancel). -1 after Cancel: the engine stopped.
int PlayMidiFile(Engine& e, const std::string& name, int32_t loops);
void StopMidi(Engine& e);
bool MidiPlaying(Engine& e);

}  // namespace qelta
