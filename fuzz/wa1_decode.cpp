// WA1 files from outside: the header check, the whole decode of every method (the announced
// size taken as far as a few megabytes), and the resumable stereo decoder in pieces whose sizes
// come from the input, which must give what the whole decode gives.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <vector>

#include "sound/wa1.h"

using namespace qelta;

namespace {

constexpr uint64_t kMaxOutput = uint64_t(64) << 10;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> file(data, size);
  const Wa1HeaderResult header = ReadWa1Header(file);
  if (size < kWa1HeaderBytes) return 0;
  const std::span<const uint8_t> stream = file.subspan(kWa1HeaderBytes);
  // Whatever the header's check says, every method word decodes (undefined ones to silence).
  const uint32_t method = header.header.method;
  const uint64_t announced = std::min<uint64_t>(header.header.data_bytes, kMaxOutput);
  std::vector<uint8_t> whole(static_cast<size_t>(announced));
  DecodeWa1Samples(method, stream, whole);

  // Method 8 in pieces: the left and the right channel each decoded part by part.
  if (method == 8) {
    const uint64_t codes = Wa1CodesPerChannel(8, announced);
    const uint64_t right = Wa1RightChannelOffset(8, announced);
    std::vector<int16_t> out(static_cast<size_t>(codes) * 2, 0);
    size_t piece = 1 + stream.size() % 61;
    for (int channel = 0; channel < 2; ++channel) {
      NibbleChannelDecoder d(codes);
      uint64_t at = channel == 0 ? 0 : right, done = 0;
      // A piece may end inside a byte: its low nibble comes with the next call, input or not.
      while (d.codes_left() > 0) {
        const size_t n = at < stream.size() ? static_cast<size_t>(std::min<uint64_t>(piece, stream.size() - at)) : 0;
        const auto p = d.Decode(stream.subspan(static_cast<size_t>(std::min<uint64_t>(at, stream.size())), n),
                                out.data() + 2 * done + channel, 2, piece);
        if (p.samples == 0) break;  // the input has ended
        at += p.bytes;
        done += p.samples;
        piece = 1 + (piece * 7 + 3) % 97;
      }
    }
    for (size_t i = 0; i < codes; ++i) {
      const int16_t left = static_cast<int16_t>(whole[4 * i] | whole[4 * i + 1] << 8);
      const int16_t right_sample = static_cast<int16_t>(whole[4 * i + 2] | whole[4 * i + 3] << 8);
      if (out[2 * i] != left || out[2 * i + 1] != right_sample) abort();
    }
  }
  return 0;
}
