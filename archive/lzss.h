// The LZSS codec of script files, saved games and snapshots: a 4096-byte ring with a fixed
// initial pattern, groups of one flag byte and eight items, references of 3 to 18 bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace qelta {

constexpr size_t kLzssHeaderSize = 8;

// The unpacked length U of the block (0 when the block is shorter than its header).
uint32_t LzssUnpackedLength(std::span<const uint8_t> block);

// Decodes the first destination.size() bytes of the block (at most U). Returns false when the
// code stream ends before that many bytes were produced; the rest of destination is then zero.
bool LzssDecode(std::span<const uint8_t> block, std::span<uint8_t> destination);

// Unpacks a whole block, refusing blocks whose unpacked length exceeds max_size.
std::optional<std::vector<uint8_t>> LzssUnpack(std::span<const uint8_t> block, size_t max_size);

// A block that holds the data as literals only; the length field is the code-stream size, as
// in the archives made by the authoring tools.
std::vector<uint8_t> LzssLiteralBlock(std::span<const uint8_t> data);

}  // namespace qelta
