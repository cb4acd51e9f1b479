// WAVE files from outside: the chunk walker must find format and data inside the file, cut to
// it and to whole frames, whatever the chunk sizes claim.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "sound/wave_file.h"

using namespace qelta;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const WaveParse p = ParseWave(std::span<const uint8_t>(data, size));
  if (p.fault != WaveFault::None) return 0;
  const WaveLayout& l = p.layout;
  if (l.data_offset > size || l.data_bytes > size - l.data_offset) abort();
  if (!l.format.Playable() || l.data_bytes % l.format.FrameBytes() != 0) abort();
  // The samples can be read to their end.
  volatile uint32_t sum = 0;
  for (size_t i = 0; i < l.data_bytes; ++i) sum += data[l.data_offset + i];
  WaveDurationMs(l.format, l.data_bytes);
  return 0;
}
