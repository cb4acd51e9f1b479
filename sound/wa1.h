// WA1, the engine's own sound file: a method word, a 44-byte WAVE header that describes the
// decoded result, then the compressed samples.
//
//   method 0  4-bit ADPCM (step-scaled), high nibble first, 16-bit mono
//   method 1  as 0, 8-bit output
//   method 2  4-bit ADPCM (indexed steps), low nibble first, 16-bit
//   method 3  as 2, 8-bit output
//   method 4  as 0, each code prefix-coded in a bit stream
//   method 8  as 0, stereo: every left code, then every right code; 16-bit interleaved
//   method 9  as 8, 8-bit interleaved
//   method 12 as 4, stereo in the two passes of 8
//
// Every method decodes to the data size the header announces. The header's size is not
// trusted: decoding stops where the input ends and the rest of the output is silence.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "sound/wave_file.h"

namespace qelta {

constexpr size_t kWa1HeaderBytes = 4 + kWaveHeaderBytes;  // the method word and the WAVE header

// The step-scaled ADPCM of methods 0, 1, 4, 8, 9 and 12. Each code moves the predictor by
// (2 (c & 7) + 1) s / 8 (down when bit 3 is set) and scales the step s by a factor of its
// magnitude; the predictor saturates at 16 bits, the step stays within 127 ... 24576.
struct StepAdpcm {
  int32_t predictor = 0;
  int32_t step = 127;

  int16_t Decode(unsigned code) {
    static constexpr int32_t kScale[8] = {57, 57, 57, 57, 77, 102, 128, 153};
    const unsigned magnitude = code & 7;
    const int32_t delta = static_cast<int32_t>((2 * magnitude + 1) * static_cast<uint32_t>(step)) >> 3;
    int32_t p = (code & 8) ? predictor - delta : predictor + delta;
    p = p < -32768 ? -32768 : p > 32767 ? 32767 : p;
    predictor = p;
    int32_t s = (step * kScale[magnitude]) >> 6;
    step = s < 127 ? 127 : s > 24576 ? 24576 : s;
    return static_cast<int16_t>(p);
  }
};

// The indexed-step ADPCM of methods 2 and 3: a 10-bit predictor whose output is scaled by 64.
struct IndexedAdpcm {
  int32_t predictor = 0;
  int32_t index = 0;

  int16_t Decode(unsigned code);
};

// The 8-bit sample of a 16-bit one: its high byte plus 128.
inline uint8_t EightBitOf(int16_t sample) { return static_cast<uint8_t>((sample >> 8) + 128); }

// Reads the prefix code of methods 4 and 12 from a bit stream taken from the low bit of each
// byte first: k leading ones (k < 7), a 0, then a bit b; or seven ones and then b.
class PrefixCodeReader {
 public:
  explicit PrefixCodeReader(std::span<const uint8_t> input, uint64_t first_bit = 0)
      : input_(input), bit_(first_bit) {}
  // The next code, or false when the input ends before a whole code.
  bool Next(unsigned* code);
  uint64_t bit_position() const { return bit_; }

 private:
  std::span<const uint8_t> input_;
  uint64_t bit_;
};

// What a method decodes to.
struct Wa1Method {
  bool defined = false;
  bool stereo = false;
  int bits = 16;  // output sample size
};
Wa1Method Wa1MethodInfo(uint32_t method);

// A WA1 file's header, read and checked.
struct Wa1Header {
  uint32_t method = 0;
  WaveFormat format;      // of the decoded result
  uint64_t data_bytes = 0;  // as announced
};
enum class Wa1Fault { None, Short, UndefinedMethod, BadFormat };
struct Wa1HeaderResult {
  Wa1Header header;
  Wa1Fault fault = Wa1Fault::None;
};
// Reads the header of a WA1 file (at least its first 48 bytes). The format must be PCM with 1
// or 2 channels at the method's sample size (stereo methods: 2 channels) and a rate above 0.
Wa1HeaderResult ReadWa1Header(std::span<const uint8_t> file);

// Decodes the compressed stream (the bytes after the 48-byte header) of `method` into `out`,
// which holds the announced data size. Input that ends early leaves silence (0 for 16-bit,
// 0x80 for 8-bit) in the rest; an undefined method writes silence only.
void DecodeWa1Samples(uint32_t method, std::span<const uint8_t> stream, std::span<uint8_t> out);

// The byte of the stream at which the right channel's codes of a nibble-coded stereo method
// start: each pass begins on a high nibble, so the left pass takes ceil(codes / 2) bytes.
uint64_t Wa1RightChannelOffset(uint32_t method, uint64_t data_bytes);
// The codes of one channel of a stereo method, or of the one channel of a mono method.
uint64_t Wa1CodesPerChannel(uint32_t method, uint64_t data_bytes);

// One channel of a nibble-coded method (0, 1, 8, 9), decoded part by part: the predictor, the
// step and the position inside a byte are kept between calls, so a stream can be decoded in
// pieces of any size and gives the same samples as a whole decode.
class NibbleChannelDecoder {
 public:
  explicit NibbleChannelDecoder(uint64_t codes) : codes_left_(codes) {}
  struct Progress {
    size_t samples = 0;  // written to out (every stride-th int16)
    size_t bytes = 0;    // of input consumed
  };
  // Decodes up to max_samples codes from input into out[0], out[stride], ...
  Progress Decode(std::span<const uint8_t> input, int16_t* out, size_t stride, size_t max_samples);
  uint64_t codes_left() const { return codes_left_; }

 private:
  StepAdpcm adpcm_;
  uint64_t codes_left_;
  bool low_pending_ = false;  // the low nibble of the last byte consumed is still to decode
  uint8_t pending_byte_ = 0;
};

}  // namespace qelta
