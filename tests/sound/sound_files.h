// Sound files made for tests: WA1 and WAVE images from their fields.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "sound/wave_file.h"

namespace qelta::test {

inline void PutU32(std::vector<uint8_t>& v, uint32_t x) {
  for (int i = 0; i < 4; ++i) v.push_back(static_cast<uint8_t>(x >> (8 * i)));
}

// A WA1 file: the method, a 44-byte header announcing data_bytes of decoded PCM, the stream.
inline std::vector<uint8_t> Wa1File(uint32_t method, uint16_t channels, uint32_t rate, uint16_t bits,
                                    uint32_t data_bytes, const std::vector<uint8_t>& stream) {
  std::vector<uint8_t> file;
  PutU32(file, method);
  std::vector<uint8_t> header(kWaveHeaderBytes);
  WriteWaveHeader(PcmFormat(channels, rate, bits), data_bytes, header);
  file.insert(file.end(), header.begin(), header.end());
  file.insert(file.end(), stream.begin(), stream.end());
  return file;
}

// 16-bit samples as little-endian bytes.
inline std::vector<uint8_t> Pcm16(std::initializer_list<int> samples) {
  std::vector<uint8_t> out;
  for (int s : samples) {
    out.push_back(static_cast<uint8_t>(s));
    out.push_back(static_cast<uint8_t>(static_cast<uint16_t>(s) >> 8));
  }
  return out;
}

inline std::vector<uint8_t> Pcm16(const std::vector<int16_t>& samples) {
  std::vector<uint8_t> out(samples.size() * 2);
  std::memcpy(out.data(), samples.data(), out.size());
  return out;
}

// A canonical WAVE file of the samples.
inline std::vector<uint8_t> WaveFile(uint16_t channels, uint32_t rate, uint16_t bits, const std::vector<uint8_t>& samples) {
  return MakeWaveImage(PcmFormat(channels, rate, bits), samples);
}

}  // namespace qelta::test

#include <string>

#include "support/fixture_game.h"

namespace qelta::test {

// The samples of a WAVE file written by --audio-dump (left, right, ...).
inline std::vector<int16_t> DumpSamples(const std::string& path) {
  const std::string text = ReadFile(path);
  const std::vector<uint8_t> file(text.begin(), text.end());
  const WaveParse p = ParseWave(file);
  std::vector<int16_t> out(p.layout.data_bytes / 2);
  if (p.fault == WaveFault::None) std::memcpy(out.data(), file.data() + p.layout.data_offset, out.size() * 2);
  return out;
}

// The index of the first frame that is not silent, or -1.
inline long FirstSoundFrame(const std::vector<int16_t>& stereo) {
  for (size_t i = 0; i < stereo.size(); ++i)
    if (stereo[i] != 0) return static_cast<long>(i / 2);
  return -1;
}

// A mono ramp of n distinct non-zero samples.
inline std::vector<int16_t> Ramp(size_t n, int start = 1, int step = 7) {
  std::vector<int16_t> v(n);
  for (size_t i = 0; i < n; ++i) v[i] = static_cast<int16_t>(((start + static_cast<int>(i) * step) % 30000) + 1);
  return v;
}

}  // namespace qelta::test
