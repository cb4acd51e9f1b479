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

// The code of a pixel case, in reading order.
constexpr std::string_view CodeTextOf(PixelCase c) {
  for (const CodeText& t : kPixelCodeTexts)
    if (t.value == int(c)) return t.bits;
  return {};
}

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

// Three deltas read from the low bits of v that all end within `limit` bits: the deltas as the low
// three bytes and the bits they take in the top byte; 0 when they do not fit.
constexpr uint32_t TripleWithin(uint32_t v, unsigned limit) {
  unsigned used = 0;
  uint32_t deltas = 0;
  for (int c = 0; c < 3; ++c) {
    const CodeEntry e = kDeltaShort[(v >> used) & (kDeltaShort.size() - 1)];
    if (e.length == 0 || used + e.length > limit) return 0;
    deltas |= uint32_t(static_cast<uint8_t>(e.value)) << (8 * c);
    used += e.length;
  }
  return deltas | used << 24;
}

constexpr std::array<uint32_t, size_t{1} << kTripleBits> BuildTripleTable() {
  std::array<uint32_t, size_t{1} << kTripleBits> table{};
  for (uint32_t v = 0; v < table.size(); ++v) table[v] = TripleWithin(v, kTripleBits);
  return table;
}
inline constexpr auto kDeltaTriples = BuildTripleTable();

// The pixel a case of rows >= 1, columns >= 1 starts from before its deltas.
enum class InnerBase : uint8_t { Gradient, Left, Up, UpLeft };

// Every such case but raw whose code and deltas end within kTripleBits bits, decoded by one
// look-up: the deltas as the low three bytes (0 for the cases without), the bits taken in bits
// 24-27 and the InnerBase in bits 28-29. 0: a raw pixel or a longer code.
constexpr uint32_t InnerEntry(uint32_t v) {
  const CodeEntry code = kPixelCodes[v & (kPixelCodes.size() - 1)];
  InnerBase base = InnerBase::Gradient;
  bool deltas = true;
  switch (static_cast<PixelCase>(code.value)) {
    case PixelCase::GradientDelta: break;
    case PixelCase::Gradient: deltas = false; break;
    case PixelCase::Left: base = InnerBase::Left, deltas = false; break;
    case PixelCase::LeftDelta: base = InnerBase::Left; break;
    case PixelCase::Raw: return 0;
    case PixelCase::UpLeft: base = InnerBase::UpLeft, deltas = false; break;
    case PixelCase::Up: base = InnerBase::Up, deltas = false; break;
    case PixelCase::UpLeftDelta: base = InnerBase::UpLeft; break;
    case PixelCase::UpDelta: base = InnerBase::Up; break;
  }
  uint32_t entry = uint32_t(code.length) << 24;
  if (deltas) {
    const uint32_t t = TripleWithin(v >> code.length, kTripleBits - code.length);
    if (t == 0) return 0;
    entry += t;
  }
  return entry | uint32_t(base) << 28;
}

constexpr std::array<uint32_t, size_t{1} << kTripleBits> BuildInnerTable() {
  std::array<uint32_t, size_t{1} << kTripleBits> table{};
  for (uint32_t v = 0; v < table.size(); ++v) table[v] = InnerEntry(v);
  return table;
}
inline constexpr auto kInnerCases = BuildInnerTable();

// The top byte of each kInnerCases entry (bits taken, base) alone, in a table small enough to
// stay in the first-level cache beside the pixel rows: the decoder's path from one pixel's code
// to the next goes through it.
constexpr std::array<uint8_t, size_t{1} << kTripleBits> BuildInnerSteps() {
  std::array<uint8_t, size_t{1} << kTripleBits> table{};
  for (size_t v = 0; v < table.size(); ++v) table[v] = static_cast<uint8_t>(kInnerCases[v] >> 24);
  return table;
}
inline constexpr auto kInnerSteps = BuildInnerSteps();

constexpr bool EveryEntryDecided(const auto& table) {
  for (const CodeEntry& e : table)
    if (e.length == 0) return false;
  return true;
}
static_assert(EveryEntryDecided(kPixelCodes));
static_assert(EveryEntryDecided(kDeltaLong));
static_assert(kDeltaShort[0].length == 0);

}  // namespace qelta
