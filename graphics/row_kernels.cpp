#include "graphics/row_kernels.h"

#include <cstring>

#include "graphics/levels.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#include <tmmintrin.h>
#define QELTA_X86_DISPATCH 1
#endif

namespace qelta {
namespace {

// True when writing [d, d + n) could change what a wide loop reads from [p, p + m) before the
// plain loop would have read it. Identical starts are fine: each byte is read before it is written.
bool Interferes(const uint8_t* p, size_t m, const uint8_t* d, size_t n) {
  if (p == d) return false;
  const uintptr_t a = reinterpret_cast<uintptr_t>(p), b = reinterpret_cast<uintptr_t>(d);
  return a < b + n && b < a + m;
}

#if defined(__SSE2__)
inline __m128i Load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void Store(uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }
inline __m128i Select(__m128i keep_old, __m128i old_v, __m128i new_v) {
  return _mm_or_si128(_mm_and_si128(keep_old, old_v), _mm_andnot_si128(keep_old, new_v));
}
#endif

}  // namespace

#if defined(QELTA_X86_DISPATCH)
// 32 bytes at a time where the processor has them; returns the bytes done.
__attribute__((target("avx2"))) size_t KeyedCopy8Avx2(const uint8_t* s, uint8_t* d, size_t count, uint8_t key) {
  const __m256i k = _mm256_set1_epi8(static_cast<char>(key));
  size_t i = 0;
  for (; i + 32 <= count; i += 32) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
    const __m256i old = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + i));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + i), _mm256_blendv_epi8(v, old, _mm256_cmpeq_epi8(v, k)));
  }
  return i;
}

bool HaveAvx2() {
  static const bool have = __builtin_cpu_supports("avx2");
  return have;
}
#endif

void KeyedCopyRow8(const uint8_t* s, uint8_t* d, size_t count, uint8_t key) {
  if (s == d) return;
  size_t i = 0;
#if defined(QELTA_X86_DISPATCH)
  if (HaveAvx2() && !Interferes(s, count, d, count)) i = KeyedCopy8Avx2(s, d, count, key);
#endif
#if defined(__SSE2__)
  if (!Interferes(s, count, d, count)) {
    const __m128i k = _mm_set1_epi8(static_cast<char>(key));
    for (; i + 16 <= count; i += 16) {
      const __m128i v = Load(s + i);
      // No branches on the mask: sprites mix keyed and opaque runs unpredictably.
      Store(d + i, Select(_mm_cmpeq_epi8(v, k), Load(d + i), v));
    }
  }
#endif
  for (; i < count; ++i) {
    if (s[i] != key) d[i] = s[i];
  }
}

#if defined(QELTA_X86_DISPATCH)
// The 24-bit keyed loop with byte shifts across registers in one instruction each; returns the
// pixels done (a multiple of 16).
__attribute__((target("ssse3"))) size_t KeyedCopy24Ssse3(const uint8_t* s, uint8_t* d, size_t pixels,
                                                          const uint8_t key[3]) {
  alignas(16) uint8_t key_bytes[48], start_bytes[48];
  for (int j = 0; j < 48; ++j) {
    key_bytes[j] = key[j % 3];
    start_bytes[j] = j % 3 == 0 ? 0xFF : 0;
  }
  const __m128i k0 = Load(key_bytes), k1 = Load(key_bytes + 16), k2 = Load(key_bytes + 32);
  const __m128i st0 = Load(start_bytes), st1 = Load(start_bytes + 16), st2 = Load(start_bytes + 32);
  size_t p = 0;
  for (; p + 16 <= pixels; p += 16) {
    const uint8_t* sp = s + p * 3;
    uint8_t* dp = d + p * 3;
    const __m128i s0 = Load(sp), s1 = Load(sp + 16), s2 = Load(sp + 32);
    const __m128i e0 = _mm_cmpeq_epi8(s0, k0), e1 = _mm_cmpeq_epi8(s1, k1), e2 = _mm_cmpeq_epi8(s2, k2);
    // At each pixel's first byte: that byte and the next two equal the key.
    const __m128i t0 = _mm_and_si128(_mm_and_si128(e0, st0),
                                     _mm_and_si128(_mm_alignr_epi8(e1, e0, 1), _mm_alignr_epi8(e1, e0, 2)));
    const __m128i t1 = _mm_and_si128(_mm_and_si128(e1, st1),
                                     _mm_and_si128(_mm_alignr_epi8(e2, e1, 1), _mm_alignr_epi8(e2, e1, 2)));
    const __m128i t2 = _mm_and_si128(_mm_and_si128(e2, st2), _mm_and_si128(_mm_srli_si128(e2, 1), _mm_srli_si128(e2, 2)));
    // Spread each pixel's flag over its three bytes.
    const __m128i m0 = _mm_or_si128(t0, _mm_or_si128(_mm_slli_si128(t0, 1), _mm_slli_si128(t0, 2)));
    const __m128i m1 = _mm_or_si128(t1, _mm_or_si128(_mm_alignr_epi8(t1, t0, 15), _mm_alignr_epi8(t1, t0, 14)));
    const __m128i m2 = _mm_or_si128(t2, _mm_or_si128(_mm_alignr_epi8(t2, t1, 15), _mm_alignr_epi8(t2, t1, 14)));
    Store(dp, Select(m0, Load(dp), s0));
    Store(dp + 16, Select(m1, Load(dp + 16), s1));
    Store(dp + 32, Select(m2, Load(dp + 32), s2));
  }
  return p;
}

bool HaveSsse3() {
  static const bool have = __builtin_cpu_supports("ssse3");
  return have;
}
#endif

void KeyedCopyRow24(const uint8_t* s, uint8_t* d, size_t pixels, const uint8_t key[3]) {
  if (s == d) return;
  size_t p = 0;
#if defined(QELTA_X86_DISPATCH)
  if (HaveSsse3() && !Interferes(s, pixels * 3, d, pixels * 3)) p = KeyedCopy24Ssse3(s, d, pixels, key);
#endif
#if defined(__SSE2__)
  if (p == 0 && !Interferes(s, pixels * 3, d, pixels * 3)) {
    // 16 pixels are 48 bytes in three registers; the key and the pixel starts repeat with them.
    alignas(16) uint8_t key_bytes[48], start_bytes[48];
    for (int j = 0; j < 48; ++j) {
      key_bytes[j] = key[j % 3];
      start_bytes[j] = j % 3 == 0 ? 0xFF : 0;
    }
    const __m128i k0 = Load(key_bytes), k1 = Load(key_bytes + 16), k2 = Load(key_bytes + 32);
    const __m128i st0 = Load(start_bytes), st1 = Load(start_bytes + 16), st2 = Load(start_bytes + 32);
    for (; p + 16 <= pixels; p += 16) {
      const uint8_t* sp = s + p * 3;
      uint8_t* dp = d + p * 3;
      const __m128i s0 = Load(sp), s1 = Load(sp + 16), s2 = Load(sp + 32);
      const __m128i e0 = _mm_cmpeq_epi8(s0, k0), e1 = _mm_cmpeq_epi8(s1, k1), e2 = _mm_cmpeq_epi8(s2, k2);
      // At each pixel's first byte: all three bytes equal the key.
      const __m128i n0 = _mm_or_si128(_mm_srli_si128(e0, 1), _mm_slli_si128(e1, 15));
      const __m128i n1 = _mm_or_si128(_mm_srli_si128(e1, 1), _mm_slli_si128(e2, 15));
      const __m128i n2 = _mm_srli_si128(e2, 1);
      const __m128i f0 = _mm_or_si128(_mm_srli_si128(e0, 2), _mm_slli_si128(e1, 14));
      const __m128i f1 = _mm_or_si128(_mm_srli_si128(e1, 2), _mm_slli_si128(e2, 14));
      const __m128i f2 = _mm_srli_si128(e2, 2);
      const __m128i t0 = _mm_and_si128(_mm_and_si128(e0, st0), _mm_and_si128(n0, f0));
      const __m128i t1 = _mm_and_si128(_mm_and_si128(e1, st1), _mm_and_si128(n1, f1));
      const __m128i t2 = _mm_and_si128(_mm_and_si128(e2, st2), _mm_and_si128(n2, f2));
      // Spread each pixel's flag over its three bytes.
      const __m128i m0 = _mm_or_si128(t0, _mm_or_si128(_mm_slli_si128(t0, 1), _mm_slli_si128(t0, 2)));
      const __m128i m1 = _mm_or_si128(_mm_or_si128(t1, _mm_or_si128(_mm_slli_si128(t1, 1), _mm_slli_si128(t1, 2))),
                                      _mm_or_si128(_mm_srli_si128(t0, 15), _mm_srli_si128(t0, 14)));
      const __m128i m2 = _mm_or_si128(_mm_or_si128(t2, _mm_or_si128(_mm_slli_si128(t2, 1), _mm_slli_si128(t2, 2))),
                                      _mm_or_si128(_mm_srli_si128(t1, 15), _mm_srli_si128(t1, 14)));
      Store(dp, Select(m0, Load(dp), s0));
      Store(dp + 16, Select(m1, Load(dp + 16), s1));
      Store(dp + 32, Select(m2, Load(dp + 32), s2));
    }
  }
#endif
  for (; p < pixels; ++p) {
    const uint8_t* sp = s + p * 3;
    if (sp[0] != key[0] || sp[1] != key[1] || sp[2] != key[2]) {
      uint8_t* dp = d + p * 3;
      dp[0] = sp[0];
      dp[1] = sp[1];
      dp[2] = sp[2];
    }
  }
}

void WeighRow(const uint8_t* a, const uint8_t* b, const uint8_t* w, uint8_t* d, size_t count) {
  size_t i = 0;
#if defined(__SSE2__)
  if (!Interferes(a, count, d, count) && !Interferes(b, count, d, count) && !Interferes(w, count, d, count)) {
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= count; i += 16) {
      const __m128i va = Load(a + i), vb = Load(b + i), vw = Load(w + i);
      const __m128i a_over = _mm_subs_epu8(va, vb), b_over = _mm_subs_epu8(vb, va);
      const __m128i diff = _mm_or_si128(a_over, b_over);  // |b - a|
      // |b - a| x w < 65536, so the low 16 bits of the product are exact; >> 8 is the
      // magnitude of the truncated quotient.
      const __m128i lo = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(diff, zero), _mm_unpacklo_epi8(vw, zero)), 8);
      const __m128i hi = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(diff, zero), _mm_unpackhi_epi8(vw, zero)), 8);
      const __m128i q = _mm_packus_epi16(lo, hi);
      const __m128i rising = _mm_cmpeq_epi8(a_over, zero);  // b >= a
      Store(d + i, _mm_sub_epi8(_mm_add_epi8(va, _mm_and_si128(rising, q)), _mm_andnot_si128(rising, q)));
    }
  }
#endif
  for (; i < count; ++i) d[i] = Weigh(a[i], b[i], w[i]);
}

}  // namespace qelta
