/*
 * Builds a WA1 file by running the decoder's own StepAdpcm on the samples. All codes of a channel
 * are chosen before any is packed, because the file stores one whole channel after the other. They
 * are then appended behind the header as nibbles or as prefix bits.
 */
#include "sound/wa1_encode.h"

#include <cstdlib>

#include "sound/wa1.h"
#include "sound/wave_file.h"

namespace qelta {
namespace {

// The code whose step lands nearest the target; the state moves as the decoder's will.
unsigned NearestCode(StepAdpcm& state, int target) {
  unsigned best = 0;
  long best_error = -1;
  for (unsigned code = 0; code < 16; ++code) {
    // Decode changes the state, so each code is tried on a copy.
    StepAdpcm trial = state;
    const long error = std::labs(long(trial.Decode(code)) - target);
    // On a tie the lower code stays: from a fresh state, codes 0 and 8 land on 15 and -15, and
    // target 0 takes code 0.
    if (best_error < 0 || error < best_error) {
      best = code;
      best_error = error;
    }
  }
  // Without this step the next sample would be judged from a state the decoder will not have.
  state.Decode(best);
  return best;
}

// The codes of one channel: every `step`-th sample from `first`.
std::vector<unsigned> Codes(std::span<const int16_t> samples, size_t first, size_t step) {
  StepAdpcm state;
  std::vector<unsigned> codes;
  for (size_t i = first; i < samples.size(); i += step) codes.push_back(NearestCode(state, samples[i]));
  return codes;
}

void PutNibbles(const std::vector<unsigned>& codes, std::vector<uint8_t>& out) {
  for (size_t i = 0; i < codes.size(); i += 2) {
    const unsigned low = i + 1 < codes.size() ? codes[i + 1] : 0;
    out.push_back(static_cast<uint8_t>(codes[i] << 4 | low));
  }
}

// The prefix code, low bit first: k ones, a 0, then b; seven ones then b for 6 and 14.
class BitWriter {
 public:
  explicit BitWriter(std::vector<uint8_t>& out) : out_(out) {}
  // A new byte is opened only when its first bit arrives, and bits go into the vector's last byte,
  // so nothing else may append meanwhile.
  void Bit(unsigned b) {
    if (used_ == 0) out_.push_back(0);
    out_.back() |= static_cast<uint8_t>((b & 1) << used_);
    used_ = (used_ + 1) & 7;
  }
  // Code 2 is written as 1, 1, 0, 1 and code 7 as six ones, 0, 1.
  void Code(unsigned code) {
    static constexpr int kOnes[16] = {0, 1, 2, 3, 4, 5, 7, 6, 0, 1, 2, 3, 4, 5, 7, 6};
    const unsigned b = code < 8 ? 1 : 0;
    const int ones = kOnes[code];
    for (int i = 0; i < ones; ++i) Bit(1);
    if (ones < 7) Bit(0);
    Bit(code == 6 ? 0 : code == 14 ? 1 : b);
  }

 private:
  std::vector<uint8_t>& out_;
  unsigned used_ = 0;
};

}  // namespace

std::vector<uint8_t> EncodeWa1(uint32_t method, uint32_t rate, std::span<const int16_t> samples) {
  const bool stereo = method == 8 || method == 12;
  if (method != 0 && method != 4 && !stereo) return {};
  const uint16_t channels = stereo ? 2 : 1;
  const size_t frames = samples.size() / channels;
  std::vector<uint8_t> file(kWa1HeaderBytes);
  file[0] = static_cast<uint8_t>(method);
  WriteWaveHeader(PcmFormat(channels, rate, 16), static_cast<uint32_t>(frames * channels * 2),
                  std::span<uint8_t>(file).subspan(4));
  const size_t step = channels;
  std::vector<std::vector<unsigned>> passes;
  // Only whole frames are coded; an unpaired last stereo sample is left out.
  for (size_t c = 0; c < channels; ++c) passes.push_back(Codes(samples.first(frames * channels), c, step));
  if (method == 0 || method == 8) {
    for (const auto& codes : passes) PutNibbles(codes, file);  // each pass starts on a byte
  } else {
    // One writer serves both passes, so the right codes go on inside the left pass's last byte,
    // where the decoder looks for them.
    BitWriter bits(file);
    for (const auto& codes : passes)
      for (unsigned code : codes) bits.Code(code);
  }
  return file;
}

}  // namespace qelta
