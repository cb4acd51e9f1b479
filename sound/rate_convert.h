// The rate conversions of the memory player: 22 050 Hz and 32 000 Hz sound images made 44 100 Hz
// by repeating sample frames.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "sound/wave_file.h"

namespace qelta {

// Every frame twice: 22 050 Hz to 44 100 Hz.
std::vector<uint8_t> DoubleFrames(std::span<const uint8_t> samples, uint32_t frame_bytes);

// 32 000 Hz to 44 100 Hz, nearest frame: output frame k copies input frame floor(k x 320 / 441),
// over ceil(frames x 441 / 320) output frames.
std::vector<uint8_t> Stretch32kTo44k(std::span<const uint8_t> samples, uint32_t frame_bytes);
uint64_t Stretched32kFrames(uint64_t frames);

// The format at 44 100 Hz: the same channels and bits, bytes per second to match.
WaveFormat At44k(const WaveFormat& format);

}  // namespace qelta
