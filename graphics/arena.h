// The arena of the chip and the sprite store: one memory block of the size a script asked
// for, holding a table of 20-byte entries (key, width, height, data size, data position, each
// a signed 32-bit value, little-endian) and behind it the data of entry 0, entry 1, ... in
// entry order without gaps. An entry whose width is 0 is empty. Data positions are offsets
// from the start of the block.
//
// The block may come from a file, whose table need not be sound: every access checks the
// entry's data against the block, and no operation moves bytes outside it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace qelta {

constexpr int kArenaEntryBytes = 20;
// A larger arena is refused as a failed allocation.
constexpr int64_t kMaxArenaBytes = int64_t(256) << 20;

struct ArenaEntry {
  int32_t key = -1;
  int32_t width = 0, height = 0;
  int32_t size = 0;      // data bytes
  int32_t position = 0;  // where the data starts in the block
};

// What the header of a saved arena says.
struct ArenaImage {
  uint32_t count = 0, used = 0, size = 0, base = 0;
};

class Arena {
 public:
  // Frees the block, then makes a zero-filled block of `size` bytes (none for 0). False when
  // the size is refused or the memory is not there; the arena is empty then.
  bool Allocate(int64_t size);

  int32_t count() const { return count_; }
  int32_t used() const { return used_; }
  int64_t capacity() const { return static_cast<int64_t>(block_.size()); }

  // True for 0 <= n < count.
  bool Has(int64_t n) const { return n >= 0 && n < count_; }
  ArenaEntry Entry(int64_t n) const;
  // The data of a non-empty entry when it lies inside the used part of the block; none else.
  std::optional<std::span<const uint8_t>> Data(int64_t n) const;

  // True when entry n could take a picture of `bytes` data bytes, the old picture n counted
  // as free.
  bool HasRoom(int64_t n, int64_t bytes) const;
  // Replaces picture n (missing entries below n are made empty): the entry gets `header`'s
  // key, width and height, and `bytes` zero bytes of data whose place is returned. None when
  // there is no room; nothing is changed then.
  std::optional<std::span<uint8_t>> Put(int64_t n, const ArenaEntry& header, int64_t bytes);
  // Removes picture n: the data of the later entries moves down and their positions with it;
  // the last entry leaves the table, the others stay as empty entries.
  void Remove(int64_t n);

  // The table and data as a file keeps them (the first `used` bytes).
  std::span<const uint8_t> UsedBytes() const { return {block_.data(), static_cast<size_t>(used_)}; }
  // Takes a saved table and data into the block: count and used from the header, every data
  // position moved from the saved base to this block. False, with nothing changed, when the
  // header's count or used do not fit the data or the block, or the data is larger than the
  // block.
  bool Load(const ArenaImage& header, std::span<const uint8_t> data);

 private:
  void WriteEntry(int64_t n, const ArenaEntry& entry);
  int32_t TableEnd() const { return count_ * kArenaEntryBytes; }
  // What removing picture n frees: data bytes and whether the entry leaves the table.
  struct Removal {
    int64_t data = 0;
    bool entry = false;
  };
  Removal RemovalOf(int64_t n) const;
  // Moves the bytes [from, used) by `delta` (the caller has made room or is closing a gap).
  void Shift(int64_t from, int64_t delta);
  // Adds delta to the data positions of the entries from `first` on.
  void MovePositions(int64_t first, int64_t delta);

  std::vector<uint8_t> block_;
  int32_t count_ = 0;
  int32_t used_ = 0;
};

}  // namespace qelta
