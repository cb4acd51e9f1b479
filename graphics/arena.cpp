/*
 * Packs a table of entries and their data into one block, so resizing either part means moving the
 * bytes behind it. Put asks HasRoom, drops the old picture with Remove, extends the table if
 * needed and opens a gap for the new data. Each move runs Shift, then changes used_, then calls
 * MovePositions; Shift measures the tail by used_, so that order has to hold. RemovalOf serves
 * both HasRoom and Remove, so the forecast matches what is freed.
 */
#include "graphics/arena.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace qelta {
namespace {

int32_t ReadI32(const uint8_t* p) {
  return static_cast<int32_t>(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

void WriteI32(uint8_t* p, int32_t v) {
  const uint32_t u = static_cast<uint32_t>(v);
  p[0] = uint8_t(u);
  p[1] = uint8_t(u >> 8);
  p[2] = uint8_t(u >> 16);
  p[3] = uint8_t(u >> 24);
}

}  // namespace

bool Arena::Allocate(int64_t size) {
  // The swap releases the memory at once, where clear() would keep the capacity.
  std::vector<uint8_t>().swap(block_);
  count_ = used_ = 0;
  if (size == 0) return true;
  if (size < 0 || size > kMaxArenaBytes) return false;
  try {
    block_.assign(static_cast<size_t>(size), 0);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

ArenaEntry Arena::Entry(int64_t n) const {
  ArenaEntry entry;
  if (!Has(n)) return entry;
  const uint8_t* p = block_.data() + n * kArenaEntryBytes;
  entry.key = ReadI32(p);
  entry.width = ReadI32(p + 4);
  entry.height = ReadI32(p + 8);
  entry.size = ReadI32(p + 12);
  entry.position = ReadI32(p + 16);
  return entry;
}

void Arena::WriteEntry(int64_t n, const ArenaEntry& entry) {
  uint8_t* p = block_.data() + n * kArenaEntryBytes;
  WriteI32(p, entry.key);
  WriteI32(p + 4, entry.width);
  WriteI32(p + 8, entry.height);
  WriteI32(p + 12, entry.size);
  WriteI32(p + 16, entry.position);
}

std::optional<std::span<const uint8_t>> Arena::Data(int64_t n) const {
  const ArenaEntry entry = Entry(n);
  if (!Has(n) || entry.width == 0) return std::nullopt;
  // Added in 64 bits, since a position and size from a file could overflow 32. Two entries end the
  // table at 40, so data at 40 of size 10 needs used_ to be at least 50.
  const int64_t start = entry.position, end = start + int64_t(entry.size);
  if (entry.size < 0 || start < TableEnd() || end > used_) return std::nullopt;
  return std::span<const uint8_t>(block_.data() + start, static_cast<size_t>(entry.size));
}

Arena::Removal Arena::RemovalOf(int64_t n) const {
  Removal r;
  if (!Has(n) || Entry(n).width == 0) return r;
  // Data that fails the bounds check counts as 0 bytes, so Remove closes no gap for it.
  if (Data(n)) r.data = Entry(n).size;
  r.entry = n == count_ - 1;
  return r;
}

void Arena::Shift(int64_t from, int64_t delta) {
  const int64_t length = used_ - from;
  if (length > 0) std::memmove(block_.data() + from + delta, block_.data() + from, static_cast<size_t>(length));
}

// Empty entries move too, as their position marks where Put inserts data later.
void Arena::MovePositions(int64_t first, int64_t delta) {
  for (int64_t m = std::max<int64_t>(first, 0); m < count_; ++m) {
    ArenaEntry entry = Entry(m);
    entry.position = static_cast<int32_t>(int64_t(entry.position) + delta);
    WriteEntry(m, entry);
  }
}

void Arena::Remove(int64_t n) {
  const Removal r = RemovalOf(n);
  if (!Has(n) || Entry(n).width == 0) return;
  ArenaEntry entry = Entry(n);
  if (r.data > 0) {
    // With sizes 10, 20, 30 the positions are 60, 70, 90 and used_ is 120. Removing entry 1 moves
    // 30 bytes from 90 to 70 and leaves used_ at 100.
    Shift(int64_t(entry.position) + r.data, -r.data);
    used_ -= static_cast<int32_t>(r.data);
    MovePositions(n + 1, -r.data);
  }
  if (r.entry) {
    // The table shrinks by one entry: everything behind it moves down, the positions too.
    Shift(TableEnd(), -kArenaEntryBytes);
    used_ -= kArenaEntryBytes;
    // Lowered after Shift, which needs the old table end, and before MovePositions, which must
    // skip the dropped slot.
    --count_;
    MovePositions(0, -kArenaEntryBytes);
    return;
  }
  entry.width = entry.height = 0;
  WriteEntry(n, entry);
}

bool Arena::HasRoom(int64_t n, int64_t bytes) const {
  if (n < 0 || bytes < 0) return false;
  const Removal r = RemovalOf(n);
  const int64_t used = int64_t(used_) - r.data - (r.entry ? kArenaEntryBytes : 0);
  const int64_t count = count_ - (r.entry ? 1 : 0);
  // Counted after the removal: with 2 entries, n = 4 adds 3, or 60 bytes.
  const int64_t fresh = std::max<int64_t>(0, n + 1 - count);
  return used + bytes + kArenaEntryBytes * fresh < capacity();
}

std::optional<std::span<uint8_t>> Arena::Put(int64_t n, const ArenaEntry& header, int64_t bytes) {
  if (!HasRoom(n, bytes)) return std::nullopt;
  Remove(n);
  while (count_ <= n) {
    // A new entry at the end of the table: the data moves up to make room for it.
    Shift(TableEnd(), kArenaEntryBytes);
    used_ += kArenaEntryBytes;
    MovePositions(0, kArenaEntryBytes);
    // Raised after MovePositions, because the new slot does not hold an entry yet.
    ++count_;
    ArenaEntry empty;
    empty.position = used_;  // the end of the data before it
    WriteEntry(count_ - 1, empty);
  }
  ArenaEntry entry = Entry(n);
  int64_t at = entry.position;
  if (at < TableEnd() || at > used_) at = used_;  // a position from a file that lies
  Shift(at, bytes);
  used_ += static_cast<int32_t>(bytes);
  MovePositions(n + 1, bytes);
  entry.key = header.key;
  entry.width = header.width;
  entry.height = header.height;
  entry.size = static_cast<int32_t>(bytes);
  entry.position = static_cast<int32_t>(at);
  WriteEntry(n, entry);
  uint8_t* data = block_.data() + at;
  // The gap still holds bytes from before the shift.
  std::memset(data, 0, static_cast<size_t>(bytes));
  return std::span<uint8_t>(data, static_cast<size_t>(bytes));
}

bool Arena::Load(const ArenaImage& header, std::span<const uint8_t> data) {
  const int64_t count = header.count, used = header.used;
  if (count > int64_t(INT32_MAX) / kArenaEntryBytes) return false;
  if (used < count * kArenaEntryBytes || used > capacity() || int64_t(data.size()) < used) return false;
  if (int64_t(data.size()) > capacity()) return false;
  std::copy(data.begin(), data.end(), block_.begin());
  count_ = static_cast<int32_t>(count);
  used_ = static_cast<int32_t>(used);
  for (int64_t m = 0; m < count_; ++m) {
    ArenaEntry entry = Entry(m);
    // Unsigned subtraction wraps where a bad position could overflow a signed one; 1040 with base
    // 1000 becomes 40. Data checks the result on access.
    entry.position = static_cast<int32_t>(static_cast<uint32_t>(entry.position) - header.base);
    WriteEntry(m, entry);
  }
  return true;
}

}  // namespace qelta
