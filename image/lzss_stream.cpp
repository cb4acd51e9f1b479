#include "image/lzss_stream.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace qelta {
namespace {

constexpr uint32_t kRingMask = 0xFFF;
constexpr uint32_t kFirstWrite = 0xFEE;

constexpr std::array<uint8_t, 4096> MakeInitialRing() {
  std::array<uint8_t, 4096> r{};
  size_t i = 0;
  for (int v = 0; v < 256; ++v)
    for (int k = 0; k < 13; ++k) r[i++] = static_cast<uint8_t>(v);
  for (int v = 0; v < 256; ++v) r[i++] = static_cast<uint8_t>(v);
  for (int v = 255; v >= 0; --v) r[i++] = static_cast<uint8_t>(v);
  for (int k = 0; k < 128; ++k) r[i++] = 0x00;
  for (int k = 0; k < 110; ++k) r[i++] = 0x20;
  for (int k = 0; k < 18; ++k) r[i++] = 0x00;
  return r;
}
constexpr std::array<uint8_t, 4096> kInitialRing = MakeInitialRing();

// A reference that reaches back before the first output byte reads the untouched pattern.
void CopyFromPattern(uint8_t* out, size_t at, size_t distance, uint32_t position, size_t length) {
  for (size_t k = 0; k < length; ++k) {
    const size_t j = at + k;
    out[j] = j >= distance ? out[j - distance] : kInitialRing[(position + k) & kRingMask];
  }
}

}  // namespace

bool LzssExpand(std::span<const uint8_t> stream, std::span<uint8_t> output) {
  const uint8_t* in = stream.data();
  const uint8_t* const end = in + stream.size();
  uint8_t* const out = output.data();
  const size_t n = output.size();
  size_t at = 0;
  while (at < n) {
    if (in == end) return false;
    // The sentinel bit ends the group after eight items.
    for (uint32_t flags = *in++ | 0x100u; flags != 1 && at < n; flags >>= 1) {
      if (flags & 1) {
        if (in == end) return false;
        out[at++] = *in++;
        continue;
      }
      if (end - in < 2) return false;
      const uint32_t position = in[0] | ((in[1] & 0xF0u) << 4);
      const size_t length = std::min<size_t>((in[1] & 0x0Fu) + 3, n - at);
      in += 2;
      // The ring slot being written now held the byte produced `distance` bytes ago.
      const uint32_t write = (kFirstWrite + static_cast<uint32_t>(at)) & kRingMask;
      const size_t distance = ((write - position - 1) & kRingMask) + 1;
      if (distance > at) {
        CopyFromPattern(out, at, distance, position, length);
      } else if (distance >= length) {
        std::memcpy(out + at, out + at - distance, length);
      } else {
        // Overlapping: a run of the last `distance` bytes.
        for (size_t k = 0; k < length; ++k) out[at + k] = out[at + k - distance];
      }
      at += length;
    }
  }
  return true;
}

}  // namespace qelta
