// Writes WA1 files (the demo's sounds, the benchmarks' and tests' input): 16-bit samples coded
// by the step-scaled ADPCM, each code the one that lands nearest the sample, so that decoding
// gives the closest the coding can reach.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace qelta {

// A whole WA1 file of method 0 or 4 (mono) or 8 or 12 (stereo, interleaved samples); empty for
// other methods or channel counts.
std::vector<uint8_t> EncodeWa1(uint32_t method, uint32_t rate, std::span<const int16_t> samples);

}  // namespace qelta
