#include "graphics/mask_kernels.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qelta {
namespace {

inline uint8_t Blend(uint8_t a, uint8_t b, uint8_t w) {
  if (w == 255) return b;
  return static_cast<uint8_t>(a + (int(b) - int(a)) * w / 256);
}

// Bytes: out[i] = blend of a[i] toward b[i] by w[i].
void BlendBytes(const uint8_t* a, const uint8_t* b, const uint8_t* w, uint8_t* out, size_t count) {
  size_t i = 0;
#if defined(__SSE2__)
  // |b - a| x w fits 16 bits, so the truncated quotient is (|b - a| x w) >> 8 with the sign
  // of b - a: add it when b is above a, subtract it when below.
  const __m128i zero = _mm_setzero_si128(), all = _mm_set1_epi8(char(0xFF));
  for (; i + 16 <= count; i += 16) {
    const __m128i va = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
    const __m128i vb = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
    const __m128i vw = _mm_loadu_si128(reinterpret_cast<const __m128i*>(w + i));
    const __m128i up = _mm_subs_epu8(vb, va), down = _mm_subs_epu8(va, vb);
    const __m128i w_lo = _mm_unpacklo_epi8(vw, zero), w_hi = _mm_unpackhi_epi8(vw, zero);
    auto quotient = [](__m128i d, __m128i w) { return _mm_srli_epi16(_mm_mullo_epi16(d, w), 8); };
    const __m128i lo = _mm_sub_epi16(
        _mm_add_epi16(_mm_unpacklo_epi8(va, zero), quotient(_mm_unpacklo_epi8(up, zero), w_lo)),
        quotient(_mm_unpacklo_epi8(down, zero), w_lo));
    const __m128i hi = _mm_sub_epi16(
        _mm_add_epi16(_mm_unpackhi_epi8(va, zero), quotient(_mm_unpackhi_epi8(up, zero), w_hi)),
        quotient(_mm_unpackhi_epi8(down, zero), w_hi));
    const __m128i blended = _mm_packus_epi16(lo, hi);
    const __m128i keep = _mm_cmpeq_epi8(vw, all);
    const __m128i result = _mm_or_si128(_mm_and_si128(keep, vb), _mm_andnot_si128(keep, blended));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), result);
  }
#endif
  for (; i < count; ++i) out[i] = Blend(a[i], b[i], w[i]);
}

}  // namespace

void MaskBlendRow(const uint8_t* layer, const uint8_t* back, const uint8_t* weights, uint8_t* out, size_t pixels,
                  uint8_t* scratch) {
  // The weight of each pixel for each of its three bytes; each store writes four bytes, the
  // fourth overwritten by the next pixel (hence the one byte of spare room).
  for (size_t p = 0; p < pixels; ++p) {
    const uint32_t w = weights[p] * 0x010101u;
    std::memcpy(scratch + 3 * p, &w, 4);
  }
  BlendBytes(layer, back, scratch, out, 3 * pixels);
}

}  // namespace qelta
