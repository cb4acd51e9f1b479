// The composite of the mask transitions, one row at a time: a layer over a background, the
// weight of each pixel taken from a mask. A weight of 255 keeps the background; any other
// weight w gives layer + trunc((background - layer) x w / 256) per channel (the weight rule).
#pragma once

#include <cstddef>
#include <cstdint>

namespace qelta {

// Pixels of three bytes; `weights` has one byte per pixel. The output may be the background
// row itself.
void MaskBlendRow(const uint8_t* layer, const uint8_t* back, const uint8_t* weights, uint8_t* out, size_t pixels);
// The same with the weight of each pixel the first (blue) byte of the mask pixel.
void MaskBlendRowByMask(const uint8_t* layer, const uint8_t* back, const uint8_t* mask, uint8_t* out, size_t pixels);

}  // namespace qelta
