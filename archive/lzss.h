// The LZSS codec of script files, saved games and snapshots: a 4096-byte ring with a fixed
// initial pattern, groups of one flag byte and eight items, references of 3 to 18 bytes.
//
// An `LzssBlock` is: u32 length field, u32 unpacked length U, code stream. The decoder never
// reads the length field. Archive members made by the authoring tools hold the code-stream size
// there (stored size - 8); blocks written by `LzssEncode` hold the whole block length.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace qelta {

constexpr size_t kLzssHeaderSize = 8;
constexpr size_t kLzssRingSize = 4096;
constexpr size_t kLzssFirstWrite = kLzssRingSize - 18;  // ring position of the first output byte
constexpr size_t kLzssMaxMatch = 18;

// The ring's contents before every decode and encode.
const std::array<uint8_t, kLzssRingSize>& LzssInitialRing();

// The unpacked length U of the block (0 when the block is shorter than its header).
uint32_t LzssUnpackedLength(std::span<const uint8_t> block);
// The length field (0 when the block is shorter than its header).
uint32_t LzssLengthField(std::span<const uint8_t> block);

// The most bytes a code stream of this many bytes can produce: a reference of two bytes gives
// at most 18. A block claiming a larger U is damaged, whatever its stream holds.
uint64_t LzssMaxUnpackedLength(size_t stream_bytes);

// True when the bytes look like an archive member block: length field = size - 8.
bool IsArchiveLzssBlock(std::span<const uint8_t> data);

// Decodes n = min(U, destination.size()) bytes into destination. Returns false when the code
// stream ends before n bytes were produced (or the block is shorter than its header); the
// remaining bytes of the first n are then zero. Allocates nothing.
bool LzssDecode(std::span<const uint8_t> block, std::span<uint8_t> destination);

// The code stream alone, without a block header (the pixel data of PT1 pictures): decodes
// exactly destination.size() bytes; false when the stream ends first (the rest is then zero).
bool LzssDecodeStream(std::span<const uint8_t> stream, std::span<uint8_t> destination);
// The code stream that LzssEncode writes for data, without the block header.
std::vector<uint8_t> LzssEncodeStream(std::span<const uint8_t> data);

// Unpacks a whole block, refusing blocks whose unpacked length exceeds max_size or could not
// come from a stream of the block's size.
std::optional<std::vector<uint8_t>> LzssUnpack(std::span<const uint8_t> block, size_t max_size);

// Encodes source into destination as one block with the longest-match search of a binary tree
// over the ring. Returns the block length (header included, also written as the length field),
// or 0 when the block would not fit into destination.size() bytes.
size_t LzssEncode(std::span<const uint8_t> source, std::span<uint8_t> destination);

// The block of LzssEncode without a capacity limit, with the length field as the authoring
// tools write it for archive members (code-stream bytes).
std::vector<uint8_t> LzssArchiveBlock(std::span<const uint8_t> data);

// A block that holds the data as literals only; the length field is the code-stream size, as
// in the archives made by the authoring tools.
std::vector<uint8_t> LzssLiteralBlock(std::span<const uint8_t> data);

// ---- the packed-file header of game-state files ----------------------------------------------

constexpr size_t kPackedFileHeaderSize = 4;

// 00 FF 80 flag: flag 0 = raw data follows, any other value = one LzssBlock follows.
struct PackedFileHeader {
  uint8_t flag = 0;
  bool packed() const { return flag != 0; }
};

// The header at the start of data, or nullopt when the signature is wrong or data is too short.
std::optional<PackedFileHeader> ReadPackedFileHeader(std::span<const uint8_t> data);

// A packed game-state file: header and a block when encoding shrinks the data (capacity = the
// raw size), else header with flag 0 and the raw data.
std::vector<uint8_t> WritePackedFile(std::span<const uint8_t> data, bool compress);

}  // namespace qelta
