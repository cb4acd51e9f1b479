// RIFF WAVE files: the chunk walker that finds the format and the samples of a file, and the
// header the engine writes in front of decoded samples.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace qelta {

constexpr size_t kWaveHeaderBytes = 44;  // "RIFF", size, "WAVE", a 16-byte "fmt ", "data", size
constexpr uint16_t kWaveFormatPcm = 1;

struct WaveFormat {
  uint16_t tag = kWaveFormatPcm;
  uint16_t channels = 0;
  uint32_t rate = 0;
  uint32_t average_bytes = 0;  // per second
  uint16_t block_align = 0;
  uint16_t bits = 0;

  // Bytes of one sample frame as the samples are laid out (channels x bits / 8).
  uint32_t FrameBytes() const { return uint32_t(channels) * (bits / 8); }
  // PCM the mixer plays: 1 or 2 channels of 8 or 16 bits at a rate above 0.
  bool Playable() const {
    return tag == kWaveFormatPcm && (channels == 1 || channels == 2) && (bits == 8 || bits == 16) && rate > 0;
  }
};

// The canonical format of PCM samples: block align and bytes per second follow from the rest.
WaveFormat PcmFormat(uint16_t channels, uint32_t rate, uint16_t bits);

// Where the samples of a WAVE file are.
struct WaveLayout {
  WaveFormat format;
  size_t data_offset = 0;
  size_t data_bytes = 0;  // cut to the file, and to whole sample frames
};

enum class WaveFault { None, NotRiff, NoFormat, NoData, Unplayable };
struct WaveParse {
  WaveLayout layout;
  WaveFault fault = WaveFault::None;
};

// Walks the chunks of a RIFF WAVE image: a format chunk of 16 bytes or more, any other chunks
// (LIST, fact, ...) stepped over with their pad bytes, the first "data" chunk. A size that
// reaches past the end is cut to the file; the RIFF size itself is not trusted.
WaveParse ParseWave(std::span<const uint8_t> file);

// The milliseconds of data_bytes at the format's bytes per second (computed from the format
// when the header gives none).
uint64_t WaveDurationMs(const WaveFormat& format, uint64_t data_bytes);

// Writes a WAVE header for data_bytes of samples in `format`: a 16-byte format chunk (44
// bytes in all) or an 18-byte one with a zero extension size (46 bytes). Returns its size.
size_t WriteWaveHeader(const WaveFormat& format, uint32_t data_bytes, std::span<uint8_t> out,
                       bool eighteen_byte_format = false);
// A whole WAVE image: the header, then the samples.
std::vector<uint8_t> MakeWaveImage(const WaveFormat& format, std::span<const uint8_t> samples);

}  // namespace qelta
