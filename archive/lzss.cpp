// The LZSS decoder and the block helpers.
//
// The decoder works on the output buffer alone: at output index k the ring's write position is
// (4078 + k) mod 4096, so a reference to ring position p starts `dist` bytes back, where dist is
// (write position - p) mod 4096 taken in 1..4096. A start at or after the first output byte is
// read from the output; a start before it lies in the untouched initial pattern.
#include "archive/lzss.h"

#include <algorithm>
#include <cstring>

namespace qelta {
namespace {

constexpr uint32_t kRingMask = kLzssRingSize - 1;

uint32_t ReadU32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void WriteU32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// A group needs at most 17 input bytes; it writes at most 8 x 18 bytes, and the fast copy of a
// reference may write up to 21 bytes past the reference's end (later items overwrite them).
constexpr ptrdiff_t kFastGroupInput = 17;
constexpr ptrdiff_t kFastGroupOutput = 8 * 18 + 24;

struct Decoder {
  const uint8_t* in;
  const uint8_t* in_end;
  uint8_t* const base;
  uint8_t* out;
  uint8_t* const out_end;
  const std::array<uint8_t, kLzssRingSize>& ring;

  // Distance back from the current output position to ring position p (1..4096).
  size_t Distance(uint32_t p) const {
    const uint32_t r = static_cast<uint32_t>(kLzssFirstWrite + (out - base)) & kRingMask;
    return ((r - p - 1) & kRingMask) + 1;
  }

  // Copies length bytes of a reference whose start may lie in the initial pattern.
  void CopyNearStart(uint32_t p, size_t dist, size_t length) {
    const ptrdiff_t produced = out - base;
    for (size_t j = 0; j < length; ++j) {
      const ptrdiff_t from = produced + static_cast<ptrdiff_t>(j) - static_cast<ptrdiff_t>(dist);
      out[j] = from < 0 ? ring[(p + j) & kRingMask] : base[from];
    }
    out += length;
  }

  // The eight items of one group with room for all of them: no end tests.
  void FastGroup() {
    const unsigned flags = *in++;
    for (unsigned bit = 1; bit < 0x100; bit <<= 1) {
      if (flags & bit) {
        *out++ = *in++;
        continue;
      }
      const uint32_t p = in[0] | ((in[1] & 0xF0u) << 4);
      const size_t length = (in[1] & 0x0Fu) + 3;
      in += 2;
      const size_t dist = Distance(p);
      if (dist > static_cast<size_t>(out - base)) {
        CopyNearStart(p, dist, length);
      } else if (dist >= 8) {
        // Each 8-byte chunk reads only bytes that are final: the source is 8 or more behind.
        const uint8_t* src = out - dist;
        std::memcpy(out, src, 8);
        std::memcpy(out + 8, src + 8, 8);
        std::memcpy(out + 16, src + 16, 8);
        out += length;
      } else {
        const uint8_t* src = out - dist;
        for (size_t j = 0; j < length; ++j) out[j] = src[j];
        out += length;
      }
    }
  }

  // One group near the end of the input or the output, testing both before every item.
  // Returns false when the input ended before the output was complete.
  bool CheckedGroup() {
    if (in == in_end) return false;
    const unsigned flags = *in++;
    for (unsigned bit = 1; bit < 0x100 && out < out_end; bit <<= 1) {
      if (flags & bit) {
        if (in == in_end) return false;
        *out++ = *in++;
        continue;
      }
      if (in_end - in < 2) return false;
      const uint32_t p = in[0] | ((in[1] & 0xF0u) << 4);
      const size_t length = std::min<size_t>((in[1] & 0x0Fu) + 3, out_end - out);
      in += 2;
      CopyNearStart(p, Distance(p), length);
    }
    return true;
  }

  bool Run() {
    while (out < out_end) {
      if (in_end - in >= kFastGroupInput && out_end - out >= kFastGroupOutput) {
        FastGroup();
      } else if (!CheckedGroup()) {
        return false;
      }
    }
    return true;
  }
};

}  // namespace

const std::array<uint8_t, kLzssRingSize>& LzssInitialRing() {
  static const std::array<uint8_t, kLzssRingSize> ring = [] {
    std::array<uint8_t, kLzssRingSize> r{};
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

uint32_t LzssUnpackedLength(std::span<const uint8_t> block) {
  return block.size() < kLzssHeaderSize ? 0 : ReadU32(block.data() + 4);
}

uint32_t LzssLengthField(std::span<const uint8_t> block) {
  return block.size() < kLzssHeaderSize ? 0 : ReadU32(block.data());
}

uint64_t LzssMaxUnpackedLength(size_t stream_bytes) { return uint64_t(stream_bytes) * 9; }

bool IsArchiveLzssBlock(std::span<const uint8_t> data) {
  return data.size() >= kLzssHeaderSize && LzssLengthField(data) == data.size() - kLzssHeaderSize;
}

bool LzssDecodeStream(std::span<const uint8_t> stream, std::span<uint8_t> destination) {
  Decoder d{stream.data(), stream.data() + stream.size(), destination.data(), destination.data(),
            destination.data() + destination.size(), LzssInitialRing()};
  if (d.Run()) return true;
  std::memset(d.out, 0, d.out_end - d.out);
  return false;
}

bool LzssDecode(std::span<const uint8_t> block, std::span<uint8_t> destination) {
  if (block.size() < kLzssHeaderSize) return false;
  const size_t n = std::min<size_t>(LzssUnpackedLength(block), destination.size());
  return LzssDecodeStream(block.subspan(kLzssHeaderSize), destination.first(n));
}

std::optional<std::vector<uint8_t>> LzssUnpack(std::span<const uint8_t> block, size_t max_size) {
  if (block.size() < kLzssHeaderSize) return std::nullopt;
  const uint32_t u = LzssUnpackedLength(block);
  if (u > max_size || u > LzssMaxUnpackedLength(block.size() - kLzssHeaderSize)) return std::nullopt;
  std::vector<uint8_t> out(u);
  if (!LzssDecode(block, out)) return std::nullopt;
  return out;
}

std::vector<uint8_t> LzssArchiveBlock(std::span<const uint8_t> data) {
  // Literal groups are the worst case: 9 bytes for every 8.
  std::vector<uint8_t> block(kLzssHeaderSize + data.size() + data.size() / 8 + 1);
  const size_t length = LzssEncode(data, block);
  block.resize(length);
  WriteU32(block.data(), static_cast<uint32_t>(length - kLzssHeaderSize));
  return block;
}

std::vector<uint8_t> LzssEncodeStream(std::span<const uint8_t> data) {
  std::vector<uint8_t> block = LzssArchiveBlock(data);
  return std::vector<uint8_t>(block.begin() + kLzssHeaderSize, block.end());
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

std::optional<PackedFileHeader> ReadPackedFileHeader(std::span<const uint8_t> data) {
  if (data.size() < kPackedFileHeaderSize || data[0] != 0x00 || data[1] != 0xFF || data[2] != 0x80) {
    return std::nullopt;
  }
  return PackedFileHeader{data[3]};
}

std::vector<uint8_t> WritePackedFile(std::span<const uint8_t> data, bool compress) {
  std::vector<uint8_t> file = {0x00, 0xFF, 0x80, 0x00};
  if (compress) {
    // Capacity = the raw size: a block that does not shrink the data is not stored.
    std::vector<uint8_t> block(data.size());
    const size_t length = LzssEncode(data, block);
    if (length != 0) {
      file[3] = 1;
      file.insert(file.end(), block.begin(), block.begin() + length);
      return file;
    }
  }
  file.insert(file.end(), data.begin(), data.end());
  return file;
}

}  // namespace qelta
