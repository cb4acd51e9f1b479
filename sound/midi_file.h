// Writes small standard MIDI files (the demo's music and the tests' songs): one track at
// 120 beats a minute with 500 ticks a beat, so that a tick is a millisecond.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace qelta {

struct MidiNote {
  uint32_t start_ms = 0;
  uint32_t length_ms = 0;
  uint8_t key = 60;
  uint8_t velocity = 96;
  uint8_t channel = 0;
};

// The notes, with the programs of the channels (program[c] for channel c) set at the start,
// and the end of the track at end_ms (after the last note when earlier).
std::vector<uint8_t> MakeMidiFile(std::span<const MidiNote> notes, uint32_t end_ms,
                                  std::span<const uint8_t> programs = {});

}  // namespace qelta
