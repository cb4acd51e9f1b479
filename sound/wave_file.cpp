/*
 * Reads and writes RIFF WAVE data in little-endian order, whatever the host's own order. ParseWave
 * walks the chunks until it has a format and a data chunk, limits their sizes to the bytes present
 * and reports either a layout or a fault. WriteWaveHeader lays out the fixed header, and
 * MakeWaveImage puts samples behind it.
 */
#include "sound/wave_file.h"

#include <algorithm>
#include <cstring>

namespace qelta {
namespace {

uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t U32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
void Put16(uint8_t* p, uint32_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
void Put32(uint8_t* p, uint32_t v) {
  Put16(p, v);
  Put16(p + 2, v >> 16);
}
bool IdIs(const uint8_t* p, const char* id) { return std::memcmp(p, id, 4) == 0; }

// The GUID tail shared by the subformats of an extensible format chunk; the first two bytes
// name the format tag.
constexpr uint8_t kSubformatTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00,
                                        0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
constexpr uint16_t kWaveFormatExtensible = 0xFFFE;

// Needs at least 16 bytes at p. The size tells whether the GUID, which ends at byte 40, is there
// to be read.
WaveFormat ReadFormat(const uint8_t* p, uint32_t size) {
  WaveFormat f;
  f.tag = U16(p);
  f.channels = U16(p + 2);
  f.rate = U32(p + 4);
  f.average_bytes = U32(p + 8);
  f.block_align = U16(p + 12);
  f.bits = U16(p + 14);
  // An extensible chunk names its real format in the subformat GUID.
  if (f.tag == kWaveFormatExtensible && size >= 40 && U16(p + 16) >= 22 &&
      std::memcmp(p + 26, kSubformatTail, sizeof kSubformatTail) == 0) {
    f.tag = U16(p + 24);
  }
  return f;
}

}  // namespace

WaveFormat PcmFormat(uint16_t channels, uint32_t rate, uint16_t bits) {
  WaveFormat f;
  f.tag = kWaveFormatPcm;
  f.channels = channels;
  f.rate = rate;
  f.bits = bits;
  // 16-bit stereo gives 2 x 2 = 4 bytes per frame, and at 44100 Hz 176400 bytes per second.
  f.block_align = static_cast<uint16_t>(channels * (bits / 8));
  f.average_bytes = rate * f.block_align;
  return f;
}

WaveParse ParseWave(std::span<const uint8_t> file) {
  WaveParse r;
  if (file.size() < 12 || !IdIs(file.data(), "RIFF") || !IdIs(file.data() + 8, "WAVE")) {
    r.fault = WaveFault::NotRiff;
    return r;
  }
  bool have_format = false, have_data = false;
  size_t at = 12;
  // The position never passes the end of the file, so the subtraction cannot wrap. The two chunks
  // may come in either order.
  while (file.size() - at >= 8 && !(have_format && have_data)) {
    const uint8_t* chunk = file.data() + at;
    const uint64_t size = U32(chunk + 4);
    const size_t body = at + 8;
    const size_t available = file.size() - body;
    // A format chunk under 16 bytes is passed over like an unknown chunk, and a later usable one
    // can still be taken.
    if (!have_format && IdIs(chunk, "fmt ") && size >= 16 && available >= 16) {
      r.layout.format = ReadFormat(file.data() + body, static_cast<uint32_t>(std::min<uint64_t>(size, available)));
      have_format = true;
    } else if (!have_data && IdIs(chunk, "data")) {
      r.layout.data_offset = body;
      // A data chunk that claims more than the file holds is cut to what is there.
      r.layout.data_bytes = static_cast<size_t>(std::min<uint64_t>(size, available));
      have_data = true;
    }
    // Chunks are padded to an even size.
    const uint64_t next = uint64_t(body) + size + (size & 1);
    // Ends the walk but keeps the chunks already found, so a cut-off data chunk at the end is
    // still used.
    if (next > file.size()) break;
    at = static_cast<size_t>(next);
  }
  if (!have_format) {
    r.fault = WaveFault::NoFormat;
  } else if (!have_data) {
    r.fault = WaveFault::NoData;
  } else if (!r.layout.format.Playable()) {
    r.fault = WaveFault::Unplayable;
  } else {
    const uint32_t frame = r.layout.format.FrameBytes();
    // Drops an incomplete last frame: 1003 bytes with 4-byte frames become 1000.
    r.layout.data_bytes -= r.layout.data_bytes % frame;
  }
  return r;
}

// The format's own byte rate comes first, and rate x frame size stands in when it is 0. At 176400
// bytes per second, 88200 bytes last 500 ms; with no rate at all the result is 0.
uint64_t WaveDurationMs(const WaveFormat& format, uint64_t data_bytes) {
  uint64_t per_second = format.average_bytes;
  if (per_second == 0) per_second = uint64_t(format.rate) * format.FrameBytes();
  return per_second ? data_bytes * 1000 / per_second : 0;
}

size_t WriteWaveHeader(const WaveFormat& format, uint32_t data_bytes, std::span<uint8_t> out,
                       bool eighteen_byte_format) {
  const uint32_t format_bytes = eighteen_byte_format ? 18 : 16;
  const size_t header = 20 + format_bytes + 8;
  // Nothing is written when the header does not fit whole.
  if (out.size() < header) return 0;
  uint8_t* p = out.data();
  std::memcpy(p, "RIFF", 4);
  // The RIFF size leaves out its own first 8 bytes: a 44-byte header with 1000 data bytes stores
  // 1036.
  Put32(p + 4, static_cast<uint32_t>(header - 8 + uint64_t(data_bytes)));
  std::memcpy(p + 8, "WAVE", 4);
  std::memcpy(p + 12, "fmt ", 4);
  Put32(p + 16, format_bytes);
  Put16(p + 20, format.tag);
  Put16(p + 22, format.channels);
  Put32(p + 24, format.rate);
  Put32(p + 28, format.average_bytes);
  Put16(p + 32, format.block_align);
  Put16(p + 34, format.bits);
  // The longer form ends with the size of the extra format data, here none.
  if (eighteen_byte_format) Put16(p + 36, 0);
  std::memcpy(p + 20 + format_bytes, "data", 4);
  Put32(p + 24 + format_bytes, data_bytes);
  return header;
}

std::vector<uint8_t> MakeWaveImage(const WaveFormat& format, std::span<const uint8_t> samples) {
  std::vector<uint8_t> image(kWaveHeaderBytes + samples.size());
  WriteWaveHeader(format, static_cast<uint32_t>(samples.size()), image);
  std::copy(samples.begin(), samples.end(), image.begin() + kWaveHeaderBytes);
  return image;
}

}  // namespace qelta
