// The graphics library (op 209): the member word after the header selects the operation.
// Members come in pairs, the even one presenting its result and the odd one not.
#include "graphics/gradation.h"
#include "graphics/window_transfer.h"
#include "script/opcode_families.h"
#include "script/operands.h"

namespace qelta {
namespace {

struct Reader {
  Engine& e;
  int32_t V() { return ValueOperand(e); }
  At Window() {
    const int32_t w = V(), x = V(), y = V();
    return At{w, x, y};
  }
  uint32_t Packed(bool separate) {
    if (!separate) return static_cast<uint32_t>(V());
    const int32_t b = V(), g = V(), r = V();
    return PackBgr(b, g, r);
  }
};

void RunMember(Engine& e, uint32_t member) {
  Reader in{e};
  const bool present = member % 2 == 0;
  switch (member) {
    case 0: case 1: case 2: case 3: {
      const uint32_t levels = in.Packed(member >= 2);
      const At s = in.Window();
      const int32_t w = in.V(), h = in.V();
      GradationCopy(e, levels, s, w, h, in.Window(), present);
      return;
    }
    case 4: case 5: case 6: case 7: {
      const uint32_t levels = in.Packed(member >= 6);
      const int32_t shadow = in.V();
      const At s = in.Window();
      const int32_t w = in.V(), h = in.V();
      GradationShadowCopy(e, levels, shadow, s, w, h, in.Window(), present);
      return;
    }
    case 8: case 9: case 10: case 11: {
      const uint32_t levels = in.Packed(member >= 10);
      const int32_t shadow = in.V(), transparent = in.V();
      const At s = in.Window();
      const int32_t w = in.V(), h = in.V();
      GradationKeyCopy(e, levels, shadow, transparent, s, w, h, in.Window(), present);
      return;
    }
    case 12: case 13: case 14: case 15: {
      const uint32_t levels = in.Packed(member >= 14);
      const int32_t shadow = in.V(), transparent = in.V();
      const At a = in.Window(), b = in.Window();
      const int32_t w = in.V(), h = in.V();
      ShadowComposite(e, levels, shadow, transparent, a, b, w, h, in.Window(), present);
      return;
    }
    case 16: case 17: {
      const At s = in.Window(), c = in.Window();
      const int32_t w = in.V(), h = in.V();
      CmpCopy(e, s, c, w, h, in.Window(), present);
      return;
    }
    case 18: case 19: case 20: case 21: {
      const uint32_t weights = in.Packed(member >= 20);
      const At a = in.Window(), b = in.Window();
      const int32_t w = in.V(), h = in.V();
      CrossFade(e, weights, a, b, w, h, in.Window(), present);
      return;
    }
    case 22: case 23: {
      const At a = in.Window(), b = in.Window(), m = in.Window();
      const int32_t w = in.V(), h = in.V();
      MaskFade(e, a, b, m, w, h, in.Window(), present);
      return;
    }
    case 24: case 25: {
      const int32_t channel = in.V();
      const At a = in.Window(), b = in.Window(), m = in.Window();
      const int32_t w = in.V(), h = in.V();
      MaskChannelFade(e, channel, a, b, m, w, h, in.Window(), present);
      return;
    }
    case 26: case 27: {
      const int32_t ca = in.V();
      const At a = in.Window();
      const int32_t cb = in.V();
      const At b = in.Window();
      const int32_t w = in.V(), h = in.V(), cd = in.V();
      ChannelMin(e, ca, a, cb, b, w, h, cd, in.Window(), present);
      return;
    }
    case 28: case 29: {
      const int32_t ca = in.V();
      const At a = in.Window();
      const int32_t w = in.V(), h = in.V(), cd = in.V();
      ChannelMinInPlace(e, ca, a, w, h, cd, in.Window(), present);
      return;
    }
    case 30: {
      const At s = in.Window();
      const int32_t w = in.V(), h = in.V();
      ScreenCopy(e, s, w, h, in.Window());
      return;
    }
    case 31: case 32: {
      const At a = in.Window(), b = in.Window();
      const int32_t w = in.V(), h = in.V();
      SelfWeightBlend(e, a, b, w, h, in.Window(), member == 31);
      return;
    }
    case 33: case 34: {
      const At a = in.Window();
      const int32_t w = in.V(), h = in.V();
      SelfWeightBlendInPlace(e, a, w, h, in.Window(), member == 33);
      return;
    }
    case 37: {
      const At at = in.Window();
      const int32_t w = in.V(), h = in.V();
      WindowToRegisters(e, at, w, h, RegisterOperand(e));
      return;
    }
    case 38: case 39: {
      const int32_t first = RegisterOperand(e);
      const At at = in.Window();
      const int32_t w = in.V(), h = in.V();
      RegistersToWindow(e, first, at, w, h, present);
      return;
    }
    case 40: case 41: {
      const At s = in.Window();
      const int32_t sw = in.V(), sh = in.V();
      const At d = in.Window();
      const int32_t dw = in.V(), dh = in.V();
      StretchCopy(e, s, sw, sh, d, dw, dh, present);
      return;
    }
    default:
      // Undefined members (and the image members 35 and 36, which the image loaders own)
      // draw nothing; the rest of the instruction is skipped.
      SkipInstruction(e);
      return;
  }
}

int GrphLib(Engine& e) {
  SkipHeader(e);
  const uint32_t member = WordOperand(e);
  RunMember(e, member);
  return 0;
}

#define L "VVVVVVVV"  // S, sx, sy, w, h, D, dx, dy
constexpr OpcodeInfo kOps[] = {
    {209, -1, "_grph", "W", GrphLib},
    {209, 0, "_gradation_copy", "V" L, nullptr},
    {209, 1, "_gradation_copy_quiet", "V" L, nullptr},
    {209, 2, "_gradation_copy_bgr", "VVV" L, nullptr},
    {209, 3, "_gradation_copy_bgr_quiet", "VVV" L, nullptr},
    {209, 4, "_gradation_shadow_copy", "VV" L, nullptr},
    {209, 5, "_gradation_shadow_copy_quiet", "VV" L, nullptr},
    {209, 6, "_gradation_shadow_copy_bgr", "VVVV" L, nullptr},
    {209, 7, "_gradation_shadow_copy_bgr_quiet", "VVVV" L, nullptr},
    {209, 8, "_gradation_key_copy", "VVV" L, nullptr},
    {209, 9, "_gradation_key_copy_quiet", "VVV" L, nullptr},
    {209, 10, "_gradation_key_copy_bgr", "VVVVV" L, nullptr},
    {209, 11, "_gradation_key_copy_bgr_quiet", "VVVVV" L, nullptr},
    {209, 12, "_shadow_composite", "VVV" L "VVV", nullptr},
    {209, 13, "_shadow_composite_quiet", "VVV" L "VVV", nullptr},
    {209, 14, "_shadow_composite_bgr", "VVVVV" L "VVV", nullptr},
    {209, 15, "_shadow_composite_bgr_quiet", "VVVVV" L "VVV", nullptr},
    {209, 16, "_cmp_copy", L "VVV", nullptr},
    {209, 17, "_cmp_copy_quiet", L "VVV", nullptr},
    {209, 18, "_cross_fade", "V" L "VVV", nullptr},
    {209, 19, "_cross_fade_quiet", "V" L "VVV", nullptr},
    {209, 20, "_cross_fade_bgr", "VVV" L "VVV", nullptr},
    {209, 21, "_cross_fade_bgr_quiet", "VVV" L "VVV", nullptr},
    {209, 22, "_mask_fade", L "VVVVVV", nullptr},
    {209, 23, "_mask_fade_quiet", L "VVVVVV", nullptr},
    {209, 24, "_mask_channel_fade", "V" L "VVVVVV", nullptr},
    {209, 25, "_mask_channel_fade_quiet", "V" L "VVVVVV", nullptr},
    {209, 26, "_channel_min", "VVVVVVVVVVVVVV", nullptr},
    {209, 27, "_channel_min_quiet", "VVVVVVVVVVVVVV", nullptr},
    {209, 28, "_channel_min_in_place", "VVVVVVVVVV", nullptr},
    {209, 29, "_channel_min_in_place_quiet", "VVVVVVVVVV", nullptr},
    {209, 30, "_screen_copy", "VVVVVVVV", nullptr},
    {209, 31, "_self_weight_blend", L "VVV", nullptr},
    {209, 32, "_self_weight_blend_quiet", L "VVV", nullptr},
    {209, 33, "_self_weight_blend_in_place", "VVVVVVVV", nullptr},
    {209, 34, "_self_weight_blend_in_place_quiet", "VVVVVVVV", nullptr},
    {209, 37, "_window_to_registers", "VVVVVR", nullptr},
    {209, 38, "_registers_to_window", "RVVVVV", nullptr},
    {209, 39, "_registers_to_window_quiet", "RVVVVV", nullptr},
    {209, 40, "_stretch_copy", "VVVVVVVVVV", nullptr},
    {209, 41, "_stretch_copy_quiet", "VVVVVVVVVV", nullptr},
};
#undef L

}  // namespace

std::span<const OpcodeInfo> GrphLibOps() { return kOps; }

}  // namespace qelta
