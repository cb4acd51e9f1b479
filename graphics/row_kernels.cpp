#include "graphics/row_kernels.h"

#include <cstring>

#include "graphics/keyed_row24.h"
#include "graphics/levels.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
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
#endif

bool HaveKernelSet(KernelSet set) {
  switch (set) {
    case KernelSet::Plain: return true;
#if defined(__SSE2__)
    case KernelSet::Sse2: return true;
#endif
#if defined(QELTA_X86_DISPATCH)
    case KernelSet::Ssse3: {
      static const bool have = __builtin_cpu_supports("ssse3");
      return have;
    }
    case KernelSet::Avx2: {
      static const bool have = __builtin_cpu_supports("avx2");
      return have;
    }
#endif
    default: return false;
  }
}

namespace {

// The widest set up to `wanted` that the processor and this build have.
KernelSet Usable(KernelSet wanted) {
  while (wanted != KernelSet::Plain && !HaveKernelSet(wanted)) wanted = static_cast<KernelSet>(int(wanted) - 1);
  return wanted;
}

KernelSet Widest() {
  static const KernelSet widest = Usable(KernelSet::Avx2);
  return widest;
}

}  // namespace

void KeyedCopyRow8(const uint8_t* s, uint8_t* d, size_t count, uint8_t key) {
  KeyedCopyRow8With(Widest(), s, d, count, key);
}

void KeyedCopyRow8With(KernelSet set, const uint8_t* s, uint8_t* d, size_t count, uint8_t key) {
  if (s == d) return;
  set = Usable(set);
  size_t i = 0;
#if defined(QELTA_X86_DISPATCH)
  if (set == KernelSet::Avx2 && !Interferes(s, count, d, count)) i = KeyedCopy8Avx2(s, d, count, key);
#endif
#if defined(__SSE2__)
  if (set != KernelSet::Plain && !Interferes(s, count, d, count)) {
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

void KeyedCopyRow24(const uint8_t* s, uint8_t* d, size_t pixels, const uint8_t key[3]) {
  KeyedCopyRow24With(Widest(), s, d, pixels, key);
}

void KeyedCopyRow24With(KernelSet set, const uint8_t* s, uint8_t* d, size_t pixels, const uint8_t key[3]) {
  if (s == d) return;
  set = Usable(set);
  size_t p = 0;
#if defined(QELTA_KEYED24_WIDE)
  if (set != KernelSet::Plain && pixels >= kKeyed24Block && !Interferes(s, pixels * 3, d, pixels * 3)) {
    auto* const wide = set == KernelSet::Avx2    ? KeyedCopy24Avx2
                       : set == KernelSet::Ssse3 ? KeyedCopy24Ssse3
                                                 : KeyedCopy24Sse2;
    p = wide(s, d, pixels, key);
    if (p < pixels) {
      // The last block ends at the row's end and covers some pixels again: with rows apart,
      // copying a pixel a second time leaves what the first time left.
      const size_t last = 3 * (pixels - kKeyed24Block);
      (set == KernelSet::Sse2 ? KeyedCopy24Sse2 : KeyedCopy24Ssse3)(s + last, d + last, kKeyed24Block, key);
      p = pixels;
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
