#include "graphics/keyed_row24.h"

#if defined(QELTA_KEYED24_WIDE)
#include <immintrin.h>

#include <array>

// 16 pixels are 48 bytes in three 16-byte registers; register c holds bytes 16c to 16c + 15 of
// the block. The key bytes and the pixel boundaries repeat with the block. The loops compare
// every byte with the key byte of its place, find the pixels whose three bytes all matched, and
// keep the destination there: no branch depends on the pixels, as sprites mix keyed and opaque
// runs unpredictably.
namespace qelta {
namespace {

// Byte j of a block is key byte j % 3.
constexpr auto kKeyIndex = [] {
  std::array<uint8_t, 48> a{};
  for (size_t j = 0; j < a.size(); ++j) a[j] = static_cast<uint8_t>(j % 3);
  return a;
}();

// 0xFF at the first byte of each pixel.
constexpr auto kStarts = [] {
  std::array<uint8_t, 48> a{};
  for (size_t j = 0; j < a.size(); j += 3) a[j] = 0xFF;
  return a;
}();

// For the byte-shuffle loops: register c's view starts at byte 15c, so that every pixel
// touching register c starts inside its view; entry 16c + j is the view index of the first
// byte of the pixel that holds byte 16c + j.
constexpr auto kSpread = [] {
  std::array<uint8_t, 48> a{};
  for (size_t j = 0; j < a.size(); ++j) a[j] = static_cast<uint8_t>(j / 3 * 3 - 15 * (j / 16));
  return a;
}();

inline __m128i Load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void Store(uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
inline __m128i Select(__m128i keep_old, __m128i old_v, __m128i new_v) {
  return _mm_or_si128(_mm_and_si128(keep_old, old_v), _mm_andnot_si128(keep_old, new_v));
}

// ---- SSE2: byte shifts only ----------------------------------------------------------------------

// The key flag of each pixel lands on its first byte, and is then shifted over the other two.
inline void Block16Sse2(const uint8_t* sp, uint8_t* dp, const __m128i k[3], const __m128i starts[3]) {
  const __m128i s0 = Load(sp), s1 = Load(sp + 16), s2 = Load(sp + 32);
  const __m128i e0 = _mm_cmpeq_epi8(s0, k[0]), e1 = _mm_cmpeq_epi8(s1, k[1]), e2 = _mm_cmpeq_epi8(s2, k[2]);
  const __m128i n0 = _mm_or_si128(_mm_srli_si128(e0, 1), _mm_slli_si128(e1, 15));
  const __m128i n1 = _mm_or_si128(_mm_srli_si128(e1, 1), _mm_slli_si128(e2, 15));
  const __m128i n2 = _mm_srli_si128(e2, 1);
  const __m128i f0 = _mm_or_si128(_mm_srli_si128(e0, 2), _mm_slli_si128(e1, 14));
  const __m128i f1 = _mm_or_si128(_mm_srli_si128(e1, 2), _mm_slli_si128(e2, 14));
  const __m128i f2 = _mm_srli_si128(e2, 2);
  const __m128i t0 = _mm_and_si128(_mm_and_si128(e0, starts[0]), _mm_and_si128(n0, f0));
  const __m128i t1 = _mm_and_si128(_mm_and_si128(e1, starts[1]), _mm_and_si128(n1, f1));
  const __m128i t2 = _mm_and_si128(_mm_and_si128(e2, starts[2]), _mm_and_si128(n2, f2));
  const __m128i m0 = _mm_or_si128(t0, _mm_or_si128(_mm_slli_si128(t0, 1), _mm_slli_si128(t0, 2)));
  const __m128i m1 = _mm_or_si128(_mm_or_si128(t1, _mm_or_si128(_mm_slli_si128(t1, 1), _mm_slli_si128(t1, 2))),
                                  _mm_or_si128(_mm_srli_si128(t0, 15), _mm_srli_si128(t0, 14)));
  const __m128i m2 = _mm_or_si128(_mm_or_si128(t2, _mm_or_si128(_mm_slli_si128(t2, 1), _mm_slli_si128(t2, 2))),
                                  _mm_or_si128(_mm_srli_si128(t1, 15), _mm_srli_si128(t1, 14)));
  Store(dp, Select(m0, Load(dp), s0));
  Store(dp + 16, Select(m1, Load(dp + 16), s1));
  Store(dp + 32, Select(m2, Load(dp + 32), s2));
}

// ---- SSSE3: cross-register shifts and byte shuffles --------------------------------------------

struct Patterns128 {
  __m128i key[3], spread[3];
};

__attribute__((target("ssse3"))) inline Patterns128 MakePatterns128(const uint8_t key[3]) {
  const __m128i k = _mm_cvtsi32_si128(key[0] | key[1] << 8 | key[2] << 16);
  Patterns128 p;
  for (int c = 0; c < 3; ++c) {
    p.key[c] = _mm_shuffle_epi8(k, Load(kKeyIndex.data() + 16 * c));
    p.spread[c] = Load(kSpread.data() + 16 * c);
  }
  return p;
}

// In view c of the equality bytes (from byte 15c), the AND of a byte and the next two is the
// key flag of the pixel starting there; one shuffle hands it to each byte of the pixel.
__attribute__((target("ssse3"))) inline void Block16Ssse3(const uint8_t* sp, uint8_t* dp, const Patterns128& p) {
  const __m128i s0 = Load(sp), s1 = Load(sp + 16), s2 = Load(sp + 32);
  const __m128i e0 = _mm_cmpeq_epi8(s0, p.key[0]), e1 = _mm_cmpeq_epi8(s1, p.key[1]),
                e2 = _mm_cmpeq_epi8(s2, p.key[2]);
  const __m128i a0 = _mm_and_si128(e0, _mm_and_si128(_mm_alignr_epi8(e1, e0, 1), _mm_alignr_epi8(e1, e0, 2)));
  const __m128i a1 = _mm_and_si128(_mm_alignr_epi8(e1, e0, 15), _mm_and_si128(e1, _mm_alignr_epi8(e2, e1, 1)));
  const __m128i a2 = _mm_and_si128(_mm_alignr_epi8(e2, e1, 14), _mm_and_si128(_mm_alignr_epi8(e2, e1, 15), e2));
  Store(dp, Select(_mm_shuffle_epi8(a0, p.spread[0]), Load(dp), s0));
  Store(dp + 16, Select(_mm_shuffle_epi8(a1, p.spread[1]), Load(dp + 16), s1));
  Store(dp + 32, Select(_mm_shuffle_epi8(a2, p.spread[2]), Load(dp + 32), s2));
}

// ---- AVX2: two blocks at once ---------------------------------------------------------------------

// 32 pixels are 96 bytes in three 32-byte registers. The shifts and shuffles of the 16-byte loop
// work within each 128-bit half, so the halves are first regrouped to hold the same place of the
// two blocks (byte 16c of the first block below, of the second above), and the flags are
// regrouped back before the blend.
struct Patterns256 {
  __m256i key[3], spread[3];
};

__attribute__((target("avx2"))) inline Patterns256 MakePatterns256(const Patterns128& p) {
  Patterns256 q;
  for (int c = 0; c < 3; ++c) {
    q.key[c] = _mm256_broadcastsi128_si256(p.key[c]);
    q.spread[c] = _mm256_broadcastsi128_si256(p.spread[c]);
  }
  return q;
}

__attribute__((target("avx2"))) inline __m256i Load256(const uint8_t* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
__attribute__((target("avx2"))) inline void Store256(uint8_t* p, __m256i v) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}

__attribute__((target("avx2"))) inline void Block32Avx2(const uint8_t* sp, uint8_t* dp, const Patterns256& p) {
  // In memory order the halves are A0 A1 | A2 B0 | B1 B2 (A, B the two blocks).
  const __m256i y0 = Load256(sp), y1 = Load256(sp + 32), y2 = Load256(sp + 64);
  const __m256i s0 = _mm256_permute2x128_si256(y0, y1, 0x30);  // A0 B0
  const __m256i s1 = _mm256_permute2x128_si256(y0, y2, 0x21);  // A1 B1
  const __m256i s2 = _mm256_permute2x128_si256(y1, y2, 0x30);  // A2 B2
  const __m256i e0 = _mm256_cmpeq_epi8(s0, p.key[0]), e1 = _mm256_cmpeq_epi8(s1, p.key[1]),
                e2 = _mm256_cmpeq_epi8(s2, p.key[2]);
  const __m256i a0 =
      _mm256_and_si256(e0, _mm256_and_si256(_mm256_alignr_epi8(e1, e0, 1), _mm256_alignr_epi8(e1, e0, 2)));
  const __m256i a1 =
      _mm256_and_si256(_mm256_alignr_epi8(e1, e0, 15), _mm256_and_si256(e1, _mm256_alignr_epi8(e2, e1, 1)));
  const __m256i a2 =
      _mm256_and_si256(_mm256_alignr_epi8(e2, e1, 14), _mm256_and_si256(_mm256_alignr_epi8(e2, e1, 15), e2));
  const __m256i m0 = _mm256_shuffle_epi8(a0, p.spread[0]), m1 = _mm256_shuffle_epi8(a1, p.spread[1]),
                m2 = _mm256_shuffle_epi8(a2, p.spread[2]);
  const __m256i keep0 = _mm256_permute2x128_si256(m0, m1, 0x20);  // A0 A1
  const __m256i keep1 = _mm256_permute2x128_si256(m2, m0, 0x30);  // A2 B0
  const __m256i keep2 = _mm256_permute2x128_si256(m1, m2, 0x31);  // B1 B2
  Store256(dp, _mm256_blendv_epi8(y0, Load256(dp), keep0));
  Store256(dp + 32, _mm256_blendv_epi8(y1, Load256(dp + 32), keep1));
  Store256(dp + 64, _mm256_blendv_epi8(y2, Load256(dp + 64), keep2));
}

}  // namespace

size_t KeyedCopy24Sse2(const uint8_t* s, uint8_t* d, size_t pixels, const uint8_t key[3]) {
  alignas(16) uint8_t key_bytes[48];
  for (size_t j = 0; j < sizeof key_bytes; ++j) key_bytes[j] = key[kKeyIndex[j]];
  const __m128i k[3] = {Load(key_bytes), Load(key_bytes + 16), Load(key_bytes + 32)};
  const __m128i starts[3] = {Load(kStarts.data()), Load(kStarts.data() + 16), Load(kStarts.data() + 32)};
  size_t p = 0;
  for (; p + kKeyed24Block <= pixels; p += kKeyed24Block) Block16Sse2(s + 3 * p, d + 3 * p, k, starts);
  return p;
}

__attribute__((target("ssse3"))) size_t KeyedCopy24Ssse3(const uint8_t* s, uint8_t* d, size_t pixels,
                                                          const uint8_t key[3]) {
  const Patterns128 patterns = MakePatterns128(key);
  size_t p = 0;
  for (; p + kKeyed24Block <= pixels; p += kKeyed24Block) Block16Ssse3(s + 3 * p, d + 3 * p, patterns);
  return p;
}

__attribute__((target("avx2"))) size_t KeyedCopy24Avx2(const uint8_t* s, uint8_t* d, size_t pixels,
                                                        const uint8_t key[3]) {
  const Patterns128 narrow = MakePatterns128(key);
  const Patterns256 wide = MakePatterns256(narrow);
  size_t p = 0;
  for (; p + 2 * kKeyed24Block <= pixels; p += 2 * kKeyed24Block) Block32Avx2(s + 3 * p, d + 3 * p, wide);
  if (p + kKeyed24Block <= pixels) {
    Block16Ssse3(s + 3 * p, d + 3 * p, narrow);
    p += kKeyed24Block;
  }
  return p;
}

}  // namespace qelta
#endif
