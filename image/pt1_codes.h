// The prefix codes of the PT1 predictive coding, written once as bit strings in reading order
// and turned into the decoder's look-up tables and the encoder's code words at compile time.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace qelta {

// The pixel cases of rows >= 1, columns >= 1; G = left + up - up-left, "+d" = one delta per
// channel (blue, green, red).
enum class PixelCase : uint8_t { GradientDelta, Gradient, Left, LeftDelta, Raw, UpLeft, Up, UpLeftDelta, UpDelta };

struct CodeText {
  std::string_view bits;  // in reading order
  int value;
};

inline constexpr CodeText kPixelCodeTexts[] = {
    {"1", int(PixelCase::GradientDelta)}, {"01", int(PixelCase::Gradient)},
    {"0011", int(PixelCase::Left)},       {"0010", int(PixelCase::LeftDelta)},
    {"0001", int(PixelCase::Raw)},        {"000000", int(PixelCase::UpLeft)},
    {"000001", int(PixelCase::Up)},       {"000010", int(PixelCase::UpLeftDelta)},
    {"000011", int(PixelCase::UpDelta)},
};

// Deltas from -13 to +12, added to a channel modulo 256.
inline constexpr CodeText kDeltaCodeTexts[] = {
    {"1", 0},
    {"001", -1},
    {"010", 1},
    {"0111", -2},
    {"0110", 2},
    {"0001", -3},
    {"0000111", 3},
    {"0000110", -4},
    {"0000101", 4},
    {"0000100", -5},
    {"0000011", 5},
    {"0000010", -6},
    {"0000001", 6},
    {"000000011", -7},
    {"000000010", 7},
    {"000000001", -8},
    {"00000000011", 8},
    {"00000000010", -9},
    {"00000000001", 9},
    {"0000000000011", -10},
    {"0000000000010", 10},
    {"0000000000001", -11},
    {"000000000000011", 11},
    {"000000000000010", -12},
    {"000000000000001", 12},
    {"000000000000000", -13},
};
constexpr int kMinDelta = -13, kMaxDelta = 12;

struct CodeEntry {
  int8_t value;
  uint8_t length;  // 0: not decided by these bits
};

// The code as the number a least-significant-first reader peeks: reading-order bit i is bit i.
constexpr uint32_t CodeWord(std::string_view bits) {
  uint32_t v = 0;
  for (size_t i = 0; i < bits.size(); ++i)
    if (bits[i] == '1') v |= 1u << i;
  return v;
}

// A table over `index_bits` peeked bits starting `skip` bits into the code: every code whose
// first `skip` bits are zero and that ends within skip + index_bits bits gets the entries whose
// low bits match its remaining bits.
template <size_t N, size_t IndexBits>
constexpr std::array<CodeEntry, size_t{1} << IndexBits> BuildTable(const CodeText (&codes)[N], size_t skip) {
  std::array<CodeEntry, size_t{1} << IndexBits> table{};
  for (const CodeText& c : codes) {
    if (c.bits.size() <= skip || c.bits.size() > skip + IndexBits) continue;
    if (CodeWord(c.bits.substr(0, skip)) != 0) continue;
    const std::string_view rest = c.bits.substr(skip);
    const uint32_t word = CodeWord(rest);
    for (uint32_t i = 0; i < table.size(); ++i)
      if ((i & ((1u << rest.size()) - 1)) == word)
        table[i] = CodeEntry{static_cast<int8_t>(c.value), static_cast<uint8_t>(c.bits.size())};
  }
  return table;
}

constexpr unsigned kPixelCodeBits = 6;
constexpr unsigned kLongestDeltaCode = 15;
constexpr unsigned kDeltaShortBits = 7;

inline constexpr auto kPixelCodes = BuildTable<std::size(kPixelCodeTexts), kPixelCodeBits>(kPixelCodeTexts, 0);
// Codes of up to 7 bits; the longer ones all begin with seven zeros and sit in the second table.
inline constexpr auto kDeltaShort = BuildTable<std::size(kDeltaCodeTexts), kDeltaShortBits>(kDeltaCodeTexts, 0);
inline constexpr auto kDeltaLong =
    BuildTable<std::size(kDeltaCodeTexts), kLongestDeltaCode - kDeltaShortBits>(kDeltaCodeTexts, kDeltaShortBits);

// Three deltas (blue, green, red) that all end within kTripleBits bits, decoded by one look-up:
// the deltas as the low three bytes, the bits they take in the top byte (0: decode one by one).
constexpr unsigned kTripleBits = 12;

constexpr uint32_t TripleEntry(uint32_t v) {
  unsigned used = 0;
  uint32_t deltas = 0;
  for (int c = 0; c < 3; ++c) {
    const CodeEntry e = kDeltaShort[(v >> used) & (kDeltaShort.size() - 1)];
    if (e.length == 0 || used + e.length > kTripleBits) return 0;
    deltas |= uint32_t(static_cast<uint8_t>(e.value)) << (8 * c);
    used += e.length;
  }
  return deltas | used << 24;
}

constexpr std::array<uint32_t, size_t{1} << kTripleBits> BuildTripleTable() {
  std::array<uint32_t, size_t{1} << kTripleBits> table{};
  for (uint32_t v = 0; v < table.size(); ++v) table[v] = TripleEntry(v);
  return table;
}
inline constexpr auto kDeltaTriples = BuildTripleTable();

// The two commonest inner cases in one look-up, in the same layout: "1" (gradient + d) whose
// three deltas end within kTripleBits bits, and "01" (gradient, no deltas).
constexpr std::array<uint32_t, size_t{1} << kTripleBits> BuildFastTable() {
  std::array<uint32_t, size_t{1} << kTripleBits> table{};
  for (uint32_t v = 0; v < table.size(); ++v) {
    if ((v & 3) == 2) {
      table[v] = 2u << 24;
    } else if (v & 1) {
      const uint32_t t = TripleEntry(v >> 1);
      if (t != 0 && (t >> 24) + 1 <= kTripleBits) table[v] = t + (1u << 24);
    }
  }
  return table;
}
inline constexpr auto kFastInner = BuildFastTable();

constexpr bool EveryEntryDecided(const auto& table) {
  for (const CodeEntry& e : table)
    if (e.length == 0) return false;
  return true;
}
static_assert(EveryEntryDecided(kPixelCodes));
static_assert(EveryEntryDecided(kDeltaLong));
static_assert(kDeltaShort[0].length == 0);

}  // namespace qelta
