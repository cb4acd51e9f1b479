/*
 * Raises PCM to a higher rate by copying whole frames without looking at their samples;
 * frame_bytes must not be 0, and trailing bytes short of a frame are dropped.
 */
#include "sound/rate_convert.h"

#include <cstring>

namespace qelta {

std::vector<uint8_t> DoubleFrames(std::span<const uint8_t> samples, uint32_t frame_bytes) {
  const size_t frames = samples.size() / frame_bytes;
  std::vector<uint8_t> out(frames * 2 * frame_bytes);
  for (size_t i = 0; i < frames; ++i) {
    const uint8_t* in = samples.data() + i * frame_bytes;
    std::memcpy(out.data() + 2 * i * frame_bytes, in, frame_bytes);
    std::memcpy(out.data() + (2 * i + 1) * frame_bytes, in, frame_bytes);
  }
  return out;
}

// Adding 319 rounds up: 1 frame gives 760 / 320 = 2.
uint64_t Stretched32kFrames(uint64_t frames) { return (frames * 441 + 319) / 320; }

std::vector<uint8_t> Stretch32kTo44k(std::span<const uint8_t> samples, uint32_t frame_bytes) {
  const uint64_t frames = samples.size() / frame_bytes;
  const uint64_t count = Stretched32kFrames(frames);
  std::vector<uint8_t> out(static_cast<size_t>(count) * frame_bytes);
  for (uint64_t k = 0; k < count; ++k) {
    // Rounding up count still keeps from inside the input: for 320 frames the last k, 440, reads
    // frame 319.
    const uint64_t from = k * 320 / 441;
    std::memcpy(out.data() + k * frame_bytes, samples.data() + from * frame_bytes, frame_bytes);
  }
  return out;
}

WaveFormat At44k(const WaveFormat& format) {
  WaveFormat f = format;
  f.rate = 44100;
  f.average_bytes = uint32_t(f.channels) * f.bits * 44100 / 8;
  return f;
}

}  // namespace qelta
