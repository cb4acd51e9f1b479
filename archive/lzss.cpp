#include "archive/lzss.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace qelta {
namespace {

constexpr uint32_t kRingSize = 4096;
constexpr uint32_t kRingMask = kRingSize - 1;
constexpr uint32_t kFirstWrite = kRingSize - 18;

using Ring = std::array<uint8_t, kRingSize>;

const Ring& InitialRing() {
  static const Ring ring = [] {
    Ring r{};
    size_t i = 0;
    for (int v = 0; v < 256; ++v)
      for (int k = 0; k < 13; ++k) r[i++] = static_cast<uint8_t>(v);
    for (int v = 0; v < 256; ++v) r[i++] = static_cast<uint8_t>(v);
    for (int v = 255; v >= 0; --v) r[i++] = static_cast<uint8_t>(v);
    for (int k = 0; k < 128; ++k) r[i++] = 0x00;
    for (int k = 0; k < 110; ++k) r[i++] = 0x20;
    for (int k = 0; k < 18; ++k) r[i++] = 0x00;
    return r;
  }();
  return ring;
}

uint32_t ReadU32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void WriteU32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

uint32_t LzssUnpackedLength(std::span<const uint8_t> block) {
  return block.size() < kLzssHeaderSize ? 0 : ReadU32(block.data() + 4);
}

bool LzssDecode(std::span<const uint8_t> block, std::span<uint8_t> destination) {
  Ring ring = InitialRing();
  uint32_t r = kFirstWrite;
  const size_t n = destination.size();
  size_t out = 0;
  const uint8_t* in = block.data() + std::min(block.size(), kLzssHeaderSize);
  const uint8_t* const end = block.data() + block.size();
  while (out < n) {
    if (in == end) break;
    const uint8_t flags = *in++;
    for (int bit = 0; bit < 8 && out < n; ++bit) {
      if (flags & (1u << bit)) {
        if (in == end) goto ended;
        const uint8_t c = *in++;
        destination[out++] = c;
        ring[r] = c;
        r = (r + 1) & kRingMask;
      } else {
        if (end - in < 2) goto ended;
        const uint32_t p = in[0] | ((in[1] & 0xF0u) << 4);
        size_t length = (in[1] & 0x0Fu) + 3;
        in += 2;
        length = std::min(length, n - out);
        for (size_t k = 0; k < length; ++k) {
          const uint8_t c = ring[(p + k) & kRingMask];
          destination[out++] = c;
          ring[r] = c;
          r = (r + 1) & kRingMask;
        }
      }
    }
  }
ended:
  if (out < n) {
    std::memset(destination.data() + out, 0, n - out);
    return false;
  }
  return true;
}

std::optional<std::vector<uint8_t>> LzssUnpack(std::span<const uint8_t> block, size_t max_size) {
  if (block.size() < kLzssHeaderSize) return std::nullopt;
  const uint32_t u = LzssUnpackedLength(block);
  if (u > max_size) return std::nullopt;
  std::vector<uint8_t> out(u);
  if (!LzssDecode(block, out)) return std::nullopt;
  return out;
}

std::vector<uint8_t> LzssLiteralBlock(std::span<const uint8_t> data) {
  std::vector<uint8_t> block(kLzssHeaderSize);
  for (size_t i = 0; i < data.size(); i += 8) {
    const size_t count = std::min<size_t>(8, data.size() - i);
    block.push_back(static_cast<uint8_t>((1u << count) - 1));
    block.insert(block.end(), data.begin() + i, data.begin() + i + count);
  }
  WriteU32(block.data(), static_cast<uint32_t>(block.size() - kLzssHeaderSize));
  WriteU32(block.data() + 4, static_cast<uint32_t>(data.size()));
  return block;
}

}  // namespace qelta
