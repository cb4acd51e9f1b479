#include "graphics/mask_kernels.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define QELTA_MASK_SIMD 1
#endif

namespace qelta {
namespace {

inline uint8_t Blend(uint8_t a, uint8_t b, uint8_t w) {
  if (w == 255) return b;
  return static_cast<uint8_t>(a + (int(b) - int(a)) * w / 256);
}

void BlendPixels(const uint8_t* a, const uint8_t* b, const uint8_t* weight_of, size_t stride, uint8_t* out,
                 size_t pixels) {
  for (size_t p = 0; p < pixels; ++p) {
    const uint8_t w = weight_of[p * stride];
    for (int c = 0; c < 3; ++c) out[3 * p + c] = Blend(a[3 * p + c], b[3 * p + c], w);
  }
}

#if QELTA_MASK_SIMD
// 16 bytes at once. |b - a| x w fits 16 bits, so the truncated quotient is the high half of
// (|b - a| << 8) x w, added where b is above a and subtracted where below. The even and the
// odd bytes are worked in the low and the high byte of 16-bit lanes, split and joined by
// masks and shifts rather than by unpacking.
__attribute__((target("ssse3"))) inline __m128i Blend16(__m128i a, __m128i b, __m128i w) {
  const __m128i low = _mm_set1_epi16(0x00FF), high = _mm_set1_epi16(int16_t(0xFF00));
  const __m128i up = _mm_subs_epu8(b, a), down = _mm_subs_epu8(a, b);
  const __m128i w_even = _mm_and_si128(w, low), w_odd = _mm_srli_epi16(w, 8);
  const __m128i even = _mm_sub_epi16(
      _mm_add_epi16(_mm_and_si128(a, low), _mm_mulhi_epu16(_mm_slli_epi16(up, 8), w_even)),
      _mm_mulhi_epu16(_mm_slli_epi16(down, 8), w_even));
  const __m128i odd = _mm_sub_epi16(
      _mm_add_epi16(_mm_srli_epi16(a, 8), _mm_mulhi_epu16(_mm_and_si128(up, high), w_odd)),
      _mm_mulhi_epu16(_mm_and_si128(down, high), w_odd));
  const __m128i blended = _mm_or_si128(even, _mm_slli_epi16(odd, 8));
  const __m128i keep = _mm_cmpeq_epi8(w, _mm_set1_epi8(char(0xFF)));
  return _mm_or_si128(_mm_and_si128(keep, b), _mm_andnot_si128(keep, blended));
}

__attribute__((target("ssse3"))) inline void Blend48(const uint8_t* a, const uint8_t* b, uint8_t* out, __m128i w0,
                                                       __m128i w1, __m128i w2) {
  const __m128i* pa = reinterpret_cast<const __m128i*>(a);
  const __m128i* pb = reinterpret_cast<const __m128i*>(b);
  __m128i* po = reinterpret_cast<__m128i*>(out);
  const __m128i r0 = Blend16(_mm_loadu_si128(pa), _mm_loadu_si128(pb), w0);
  const __m128i r1 = Blend16(_mm_loadu_si128(pa + 1), _mm_loadu_si128(pb + 1), w1);
  const __m128i r2 = Blend16(_mm_loadu_si128(pa + 2), _mm_loadu_si128(pb + 2), w2);
  _mm_storeu_si128(po, r0);
  _mm_storeu_si128(po + 1, r1);
  _mm_storeu_si128(po + 2, r2);
}

// Sixteen pixels (48 bytes) a round, each pixel's weight spread over its three bytes.
__attribute__((target("ssse3"))) size_t WeightsRounds(const uint8_t* a, const uint8_t* b, const uint8_t* weights,
                                                        uint8_t* out, size_t pixels) {
  const __m128i s0 = _mm_setr_epi8(0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5);
  const __m128i s1 = _mm_setr_epi8(5, 5, 6, 6, 6, 7, 7, 7, 8, 8, 8, 9, 9, 9, 10, 10);
  const __m128i s2 = _mm_setr_epi8(10, 11, 11, 11, 12, 12, 12, 13, 13, 13, 14, 14, 14, 15, 15, 15);
  size_t p = 0;
  for (; p + 16 <= pixels; p += 16) {
    const __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(weights + p));
    Blend48(a + 3 * p, b + 3 * p, out + 3 * p, _mm_shuffle_epi8(w, s0), _mm_shuffle_epi8(w, s1),
            _mm_shuffle_epi8(w, s2));
  }
  return p;
}

// The same with the weights the blue bytes of the mask: the three vectors of a round are read
// from bytes 0, 15 and 30 of its 48 mask bytes, where each finds the blue bytes it needs.
__attribute__((target("ssse3"))) size_t MaskRounds(const uint8_t* a, const uint8_t* b, const uint8_t* mask,
                                                     uint8_t* out, size_t pixels) {
  const __m128i s0 = _mm_setr_epi8(0, 0, 0, 3, 3, 3, 6, 6, 6, 9, 9, 9, 12, 12, 12, 15);
  const __m128i s1 = _mm_setr_epi8(0, 0, 3, 3, 3, 6, 6, 6, 9, 9, 9, 12, 12, 12, 15, 15);
  const __m128i s2 = _mm_setr_epi8(0, 3, 3, 3, 6, 6, 6, 9, 9, 9, 12, 12, 12, 15, 15, 15);
  size_t p = 0;
  for (; p + 16 <= pixels; p += 16) {
    const uint8_t* m = mask + 3 * p;
    Blend48(a + 3 * p, b + 3 * p, out + 3 * p,
            _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(m)), s0),
            _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(m + 15)), s1),
            _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(m + 30)), s2));
  }
  return p;
}

// The same 32 pixels (96 bytes) a round. Each 16-byte half k of the three vectors takes its
// weights from its own window of the source, spread by the pattern of k mod 3.
// The same on 32 bytes, with one product per byte: |b - a| x w for the even and the odd bytes,
// the quotient then added or subtracted as b lies above or below a.
__attribute__((target("avx2"))) inline __m256i Blend32(__m256i a, __m256i b, __m256i w) {
  const __m256i zero = _mm256_setzero_si256();
  const __m256i low = _mm256_set1_epi16(0x00FF), high = _mm256_set1_epi16(int16_t(0xFF00));
  const __m256i down = _mm256_subs_epu8(a, b), distance = _mm256_or_si256(_mm256_subs_epu8(b, a), down);
  const __m256i q_even = _mm256_mulhi_epu16(_mm256_slli_epi16(distance, 8), _mm256_and_si256(w, low));
  const __m256i q_odd = _mm256_mulhi_epu16(_mm256_and_si256(distance, high), _mm256_srli_epi16(w, 8));
  const __m256i q = _mm256_or_si256(q_even, _mm256_slli_epi16(q_odd, 8));
  const __m256i rising = _mm256_cmpeq_epi8(down, zero);
  const __m256i toward = _mm256_blendv_epi8(_mm256_sub_epi8(a, q), _mm256_add_epi8(a, q), rising);
  const __m256i keep = _mm256_cmpeq_epi8(w, _mm256_set1_epi8(char(0xFF)));
  return _mm256_blendv_epi8(toward, b, keep);
}

// The weights of a round's pixels spread over their bytes: the patterns of the three kinds of
// 16-byte half, each read from a 16-byte window inside the round's source, which is the
// weights, one byte a pixel (Unit 1), or the mask, whose blue bytes are the weights (Unit 3).
template <int Unit>
struct Spread;

template <>
struct Spread<1> {
  static constexpr int kOffsets[6] = {0, 0, 0, 16, 16, 16};
  __attribute__((target("avx2"))) static void Patterns(__m128i* p) {
    p[0] = _mm_setr_epi8(0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5);
    p[1] = _mm_setr_epi8(5, 5, 6, 6, 6, 7, 7, 7, 8, 8, 8, 9, 9, 9, 10, 10);
    p[2] = _mm_setr_epi8(10, 11, 11, 11, 12, 12, 12, 13, 13, 13, 14, 14, 14, 15, 15, 15);
  }
};

template <>
struct Spread<3> {
  static constexpr int kOffsets[6] = {0, 15, 30, 48, 63, 78};
  __attribute__((target("avx2"))) static void Patterns(__m128i* p) {
    p[0] = _mm_setr_epi8(0, 0, 0, 3, 3, 3, 6, 6, 6, 9, 9, 9, 12, 12, 12, 15);
    p[1] = _mm_setr_epi8(0, 0, 3, 3, 3, 6, 6, 6, 9, 9, 9, 12, 12, 12, 15, 15);
    p[2] = _mm_setr_epi8(0, 3, 3, 3, 6, 6, 6, 9, 9, 9, 12, 12, 12, 15, 15, 15);
  }
};

// Two 16-byte windows spread by their patterns, as the low and the high half of a vector.
__attribute__((target("avx2"))) inline __m256i Halves(const uint8_t* lo, __m128i lo_pattern, const uint8_t* hi,
                                                        __m128i hi_pattern) {
  const __m128i l = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(lo)), lo_pattern);
  const __m128i h = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(hi)), hi_pattern);
  return _mm256_inserti128_si256(_mm256_castsi128_si256(l), h, 1);
}

// 32 pixels (96 bytes) a round: 16-byte half k of the three vectors takes its weights from its
// own window of the source, spread by the pattern of k mod 3.
template <int Unit>
__attribute__((target("avx2"))) size_t Rounds32(const uint8_t* a, const uint8_t* b, const uint8_t* source,
                                                  uint8_t* out, size_t pixels) {
  using S = Spread<Unit>;
  __m128i pattern[3];
  S::Patterns(pattern);
  size_t p = 0;
  for (; p + 32 <= pixels; p += 32) {
    const uint8_t* src = source + Unit * p;
    const __m256i w0 = Halves(src + S::kOffsets[0], pattern[0], src + S::kOffsets[1], pattern[1]);
    const __m256i w1 = Halves(src + S::kOffsets[2], pattern[2], src + S::kOffsets[3], pattern[0]);
    const __m256i w2 = Halves(src + S::kOffsets[4], pattern[1], src + S::kOffsets[5], pattern[2]);
    const __m256i* pa = reinterpret_cast<const __m256i*>(a + 3 * p);
    const __m256i* pb = reinterpret_cast<const __m256i*>(b + 3 * p);
    __m256i* po = reinterpret_cast<__m256i*>(out + 3 * p);
    const __m256i r0 = Blend32(_mm256_loadu_si256(pa), _mm256_loadu_si256(pb), w0);
    const __m256i r1 = Blend32(_mm256_loadu_si256(pa + 1), _mm256_loadu_si256(pb + 1), w1);
    const __m256i r2 = Blend32(_mm256_loadu_si256(pa + 2), _mm256_loadu_si256(pb + 2), w2);
    _mm256_storeu_si256(po, r0);
    _mm256_storeu_si256(po + 1, r1);
    _mm256_storeu_si256(po + 2, r2);
  }
  return p;
}

bool HasSsse3() {
  static const bool has = __builtin_cpu_supports("ssse3");
  return has;
}

bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}
#endif

}  // namespace

void MaskBlendRow(const uint8_t* layer, const uint8_t* back, const uint8_t* weights, uint8_t* out, size_t pixels) {
  size_t done = 0;
#if QELTA_MASK_SIMD
  if (HasAvx2()) done = Rounds32<1>(layer, back, weights, out, pixels);
  if (HasSsse3()) done += WeightsRounds(layer + 3 * done, back + 3 * done, weights + done, out + 3 * done, pixels - done);
#endif
  BlendPixels(layer + 3 * done, back + 3 * done, weights + done, 1, out + 3 * done, pixels - done);
}

void MaskBlendRowByMask(const uint8_t* layer, const uint8_t* back, const uint8_t* mask, uint8_t* out, size_t pixels) {
  size_t done = 0;
#if QELTA_MASK_SIMD
  if (HasAvx2()) done = Rounds32<3>(layer, back, mask, out, pixels);
  if (HasSsse3()) done += MaskRounds(layer + 3 * done, back + 3 * done, mask + 3 * done, out + 3 * done, pixels - done);
#endif
  BlendPixels(layer + 3 * done, back + 3 * done, mask + 3 * done, 3, out + 3 * done, pixels - done);
}

}  // namespace qelta
