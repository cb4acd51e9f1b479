// The inner loops of the blits, one pixel row at a time. Each gives the same result as the
// plain loop over the row from left to right, also when the rows overlap.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qelta {

// d[i] := s[i] wherever s[i] != key.
void KeyedCopyRow8(const uint8_t* s, uint8_t* d, size_t count, uint8_t key);
// Pixels of three bytes (blue, green, red): written wherever they differ from key[0..2].
void KeyedCopyRow24(const uint8_t* s, uint8_t* d, size_t pixels, const uint8_t key[3]);
// Bytes: d[i] := a[i] + trunc((b[i] - a[i]) x w[i] / 256).
void WeighRow(const uint8_t* a, const uint8_t* b, const uint8_t* w, uint8_t* d, size_t count);

}  // namespace qelta
