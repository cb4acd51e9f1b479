// The LZSS code of the picture files, decoded into one contiguous buffer. The same code as the
// script blocks (a 4096-byte ring pre-filled with a fixed pattern, first write at 0xFEE, flag
// bits from the low end, references of 3 to 18 bytes), but the output itself serves as the
// dictionary, so a reference is a plain copy instead of a trip through the ring.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace qelta {

// Expands the code stream (no block header) into exactly out.size() bytes. Returns false when
// the stream ends first; out is then only partly written.
bool LzssExpand(std::span<const uint8_t> stream, std::span<uint8_t> out);

// The most bytes `stream_size` bytes of code can expand to (eight 18-byte references per
// 17 bytes), for refusing headers that ask for more.
constexpr uint64_t LzssMaxExpansion(uint64_t stream_size) { return (stream_size / 17 + 1) * 144; }

// A code stream (no block header) that LzssExpand turns back into `data`: greedy matches of 3
// to 18 bytes found through hash chains over the last 4095 bytes.
std::vector<uint8_t> LzssCompress(std::span<const uint8_t> data);

}  // namespace qelta
