// State of the sound subsystem: the sound image table, the output settings, the channels and
// the players (filled in by the parts that use them).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "sound/sound_output.h"
#include "sound/wave_file.h"

namespace qelta {

constexpr int kSoundImageSlots = 256;

// A complete WAVE image in memory, and where its samples are.
struct SoundImage {
  std::vector<uint8_t> bytes;
  WaveLayout layout;
  bool playable = false;  // the format is one the mixer plays
  std::span<const uint8_t> samples() const {
    return std::span<const uint8_t>(bytes).subspan(layout.data_offset, layout.data_bytes);
  }
};

// What the system status library sets and the loaders and players read.
struct SoundSettings {
  // The output takes 32 000 Hz images as they are (otherwise the memory player gets them at
  // 44 100 Hz); the mixer plays every rate, so it does.
  bool accepts_32k = true;
  // 22 050 Hz images stay at their rate for the memory player (0: doubled to 44 100 Hz).
  bool keep_22k = true;
};

struct SoundState {
  // The output state: 0 not started, 1 disabled by -dsn, -1 the channels are ready.
  int output_state = 0;
  SoundSettings settings;
  // Shared: a player keeps the image it plays while the slot is loaded anew.
  std::array<std::shared_ptr<const SoundImage>, kSoundImageSlots> images;
  // The mixer and the device (sound/sound_output.h).
  std::unique_ptr<SoundOutput> output;
  // Why the audio dump could not be written, when it could not.
  std::string dump_error;
};

}  // namespace qelta
