// The wide loops of the 24-bit keyed copy, one per instruction set. Each handles whole blocks
// of pixels from the start of the row and returns how many pixels it did; the caller finishes
// the row. They assume that the source and destination rows do not overlap.
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define QELTA_KEYED24_WIDE 1
#endif

namespace qelta {

// Blocks of 16 pixels (48 bytes, three 16-byte registers).
constexpr size_t kKeyed24Block = 16;

#if defined(QELTA_KEYED24_WIDE)
size_t KeyedCopy24Sse2(const uint8_t* s, uint8_t* d, size_t pixels, const uint8_t key[3]);
size_t KeyedCopy24Ssse3(const uint8_t* s, uint8_t* d, size_t pixels, const uint8_t key[3]);
// Blocks of 32 pixels, then one of 16 where it fits.
size_t KeyedCopy24Avx2(const uint8_t* s, uint8_t* d, size_t pixels, const uint8_t key[3]);
#endif

}  // namespace qelta
