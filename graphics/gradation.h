// The 24-bit blits: levels, shadows, cross-fades, masks, channel minima, self-weighted blends
// and the compare copy. Packed levels and weights carry blue in bits 16-23, green in 8-15 and
// red in 0-7; keys are RGB colours 0x00BBGGRR (-1: none); channel 0 is blue, 1 green, 2 red.
#pragma once

#include <cstdint>

#include "graphics/blit.h"

namespace qelta {

void GradationCopy(Engine& e, uint32_t levels, At s, int w, int h, At d, bool present);
void GradationShadowCopy(Engine& e, uint32_t levels, int32_t shadow, At s, int w, int h, At d, bool present);
void GradationKeyCopy(Engine& e, uint32_t levels, int32_t shadow, int32_t transparent, At s, int w, int h, At d,
                      bool present);
void ShadowComposite(Engine& e, uint32_t levels, int32_t shadow, int32_t transparent, At a, At b, int w, int h,
                     At d, bool present);
void CrossFade(Engine& e, uint32_t weights, At a, At b, int w, int h, At d, bool present);
void MaskFade(Engine& e, At a, At b, At m, int w, int h, At d, bool present);
void MaskChannelFade(Engine& e, int channel, At a, At b, At m, int w, int h, At d, bool present);
void ChannelMin(Engine& e, int channel_a, At a, int channel_b, At b, int w, int h, int channel_d, At d,
                bool present);
void ChannelMinInPlace(Engine& e, int channel_a, At a, int w, int h, int channel_d, At d, bool present);
void SelfWeightBlend(Engine& e, At a, At b, int w, int h, At d, bool present);
void SelfWeightBlendInPlace(Engine& e, At a, int w, int h, At d, bool present);
void CmpCopy(Engine& e, At s, At c, int w, int h, At d, bool present);

// Packs three separate level or weight operands.
inline uint32_t PackBgr(int32_t b, int32_t g, int32_t r) {
  return (static_cast<uint32_t>(b) << 16) | (static_cast<uint32_t>(g) << 8) | static_cast<uint32_t>(r);
}

}  // namespace qelta
