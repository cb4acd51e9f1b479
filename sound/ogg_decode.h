// Ogg Vorbis sound files decoded from memory to 16-bit PCM (and encoded, for files the project
// makes itself). The one module that uses the Vorbis library.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace qelta {

struct OggInfo {
  int channels = 0;
  uint32_t rate = 0;
  uint64_t decoded_bytes = 0;  // 16-bit samples of every channel
};

// The format and decoded size of an Ogg Vorbis file image; false when it is no Vorbis stream
// of 1 or 2 channels with a known length.
bool ReadOggInfo(std::span<const uint8_t> file, OggInfo* info);

// Decodes the file into out (16-bit little-endian, interleaved), at most out.size() bytes;
// what is left of out after the last sample is zeroed. False when the data cannot be decoded
// to the end (what was decoded stays in out). A later part of a chained stream in another
// format ends the sound there.
bool DecodeOgg(std::span<const uint8_t> file, std::span<uint8_t> out);

// An Ogg Vorbis file of 16-bit interleaved samples (the demo's assets and the tests' files);
// empty when the encoder refuses the format.
std::vector<uint8_t> EncodeOggVorbis(std::span<const int16_t> samples, int channels, uint32_t rate);

}  // namespace qelta
