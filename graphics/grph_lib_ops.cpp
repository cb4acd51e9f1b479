// The graphics library (op 209): the member word after the header selects the operation.
// Members come in pairs, the even one presenting its result and the odd one not. Undefined
// members draw nothing: the rest of the instruction is skipped. Members 35 and 36 belong to
// the image loaders and are listed in image/.
#include "graphics/gradation.h"
#include "graphics/window_transfer.h"
#include "script/library_dispatch.h"
#include "script/opcode_families.h"
#include "script/operands.h"

namespace qelta {
namespace {

// Takes operands in the order its calls are made and keeps no position of its own, so a member may
// mix it with RegisterOperand on the same engine. Members read into locals first, because C++
// leaves the order of evaluating function arguments open.
struct Reader {
  Engine& e;
  int32_t V() { return ValueOperand(e); }
  At Window() {
    const int32_t w = V(), x = V(), y = V();
    return At{w, x, y};
  }
  // Levels or weights: one packed value, or blue, green and red apart.
  uint32_t Packed(bool separate) {
    if (!separate) return static_cast<uint32_t>(V());
    // Blue is read first, then green, then red; either form leaves one uint32_t, so the drawing
    // routines need no second version.
    const int32_t b = V(), g = V(), r = V();
    return PackBgr(b, g, r);
  }
};

// Each member comes as a pair: `Present` shows the result, the quiet one does not. `Separate`
// members take their levels or weights as three values instead of one packed value.
template <bool Separate, bool Present>
int GradationCopyMember(Engine& e) {
  // The order is levels, source, size, destination. Only the last Window() runs inside the call,
  // where it is the one argument that still reads operands. This takes 3 + 3 + 2 + 3 = 11 operands
  // when Separate is true, otherwise 9.
  Reader in{e};
  const uint32_t levels = in.Packed(Separate);
  const At s = in.Window();
  const int32_t w = in.V(), h = in.V();
  GradationCopy(e, levels, s, w, h, in.Window(), Present);
  return 0;
}

// The shadow value sits between the levels and the source, so Packed has to run first: it takes
// one operand or three, and the later positions shift with it.
template <bool Separate, bool Present>
int GradationShadowCopyMember(Engine& e) {
  Reader in{e};
  const uint32_t levels = in.Packed(Separate);
  const int32_t shadow = in.V();
  const At s = in.Window();
  const int32_t w = in.V(), h = in.V();
  GradationShadowCopy(e, levels, shadow, s, w, h, in.Window(), Present);
  return 0;
}

template <bool Separate, bool Present>
int GradationKeyCopyMember(Engine& e) {
  Reader in{e};
  const uint32_t levels = in.Packed(Separate);
  const int32_t shadow = in.V(), transparent = in.V();
  const At s = in.Window();
  const int32_t w = in.V(), h = in.V();
  GradationKeyCopy(e, levels, shadow, transparent, s, w, h, in.Window(), Present);
  return 0;
}

// One size follows the two positions a and b, and the destination comes last, giving 14 operands
// with packed levels and 16 with separate ones.
template <bool Separate, bool Present>
int ShadowCompositeMember(Engine& e) {
  Reader in{e};
  const uint32_t levels = in.Packed(Separate);
  const int32_t shadow = in.V(), transparent = in.V();
  const At a = in.Window(), b = in.Window();
  const int32_t w = in.V(), h = in.V();
  ShadowComposite(e, levels, shadow, transparent, a, b, w, h, in.Window(), Present);
  return 0;
}

template <bool Present>
int CmpCopyMember(Engine& e) {
  Reader in{e};
  const At s = in.Window(), c = in.Window();
  const int32_t w = in.V(), h = in.V();
  CmpCopy(e, s, c, w, h, in.Window(), Present);
  return 0;
}

// Weights go through Packed as levels do, so Separate changes the operand count from 12 to 14
// while CrossFade gets one value either way.
template <bool Separate, bool Present>
int CrossFadeMember(Engine& e) {
  Reader in{e};
  const uint32_t weights = in.Packed(Separate);
  const At a = in.Window(), b = in.Window();
  const int32_t w = in.V(), h = in.V();
  CrossFade(e, weights, a, b, w, h, in.Window(), Present);
  return 0;
}

// Three positions, a, b and m, come before the size and one after it, 14 operands in all.
template <bool Present>
int MaskFadeMember(Engine& e) {
  Reader in{e};
  const At a = in.Window(), b = in.Window(), m = in.Window();
  const int32_t w = in.V(), h = in.V();
  MaskFade(e, a, b, m, w, h, in.Window(), Present);
  return 0;
}

template <bool Present>
int MaskChannelFadeMember(Engine& e) {
  Reader in{e};
  const int32_t channel = in.V();
  const At a = in.Window(), b = in.Window(), m = in.Window();
  const int32_t w = in.V(), h = in.V();
  MaskChannelFade(e, channel, a, b, m, w, h, in.Window(), Present);
  return 0;
}

// Channel numbers stand apart in the instruction: ca directly before a, cb before b, and cd after
// the size, before the destination. The reads therefore cannot be grouped by kind.
template <bool Present>
int ChannelMinMember(Engine& e) {
  Reader in{e};
  const int32_t ca = in.V();
  const At a = in.Window();
  const int32_t cb = in.V();
  const At b = in.Window();
  const int32_t w = in.V(), h = in.V(), cd = in.V();
  ChannelMin(e, ca, a, cb, b, w, h, cd, in.Window(), Present);
  return 0;
}

// Drops cb and b from the order of ChannelMinMember, leaving 10 operands; the destination is still
// read as a position of its own.
template <bool Present>
int ChannelMinInPlaceMember(Engine& e) {
  Reader in{e};
  const int32_t ca = in.V();
  const At a = in.Window();
  const int32_t w = in.V(), h = in.V(), cd = in.V();
  ChannelMinInPlace(e, ca, a, w, h, cd, in.Window(), Present);
  return 0;
}

// Not a template, as ScreenCopy is given no present switch; member 30 therefore has no quiet
// partner.
int ScreenCopyMember(Engine& e) {
  Reader in{e};
  const At s = in.Window();
  const int32_t w = in.V(), h = in.V();
  ScreenCopy(e, s, w, h, in.Window());
  return 0;
}

// Members 31-34 present on the odd member and stay quiet on the even one.
template <bool Present>
int SelfWeightBlendMember(Engine& e) {
  Reader in{e};
  const At a = in.Window(), b = in.Window();
  const int32_t w = in.V(), h = in.V();
  SelfWeightBlend(e, a, b, w, h, in.Window(), Present);
  return 0;
}

// Reads one position fewer than SelfWeightBlendMember, so 8 operands, and still a separate
// destination.
template <bool Present>
int SelfWeightBlendInPlaceMember(Engine& e) {
  Reader in{e};
  const At a = in.Window();
  const int32_t w = in.V(), h = in.V();
  SelfWeightBlendInPlace(e, a, w, h, in.Window(), Present);
  return 0;
}

// The last operand is read with RegisterOperand, which gives a register's number where
// ValueOperand would give a value.
int WindowToRegistersMember(Engine& e) {
  Reader in{e};
  const At at = in.Window();
  const int32_t w = in.V(), h = in.V();
  WindowToRegisters(e, at, w, h, RegisterOperand(e));
  return 0;
}

// The register comes first here, the reverse of WindowToRegistersMember, so it must be read before
// the position and size.
template <bool Present>
int RegistersToWindowMember(Engine& e) {
  Reader in{e};
  const int32_t first = RegisterOperand(e);
  const At at = in.Window();
  const int32_t w = in.V(), h = in.V();
  RegistersToWindow(e, first, at, w, h, Present);
  return 0;
}

// Source and destination each carry their own size, read right after the position, which makes 10
// operands.
template <bool Present>
int StretchCopyMember(Engine& e) {
  Reader in{e};
  const At s = in.Window();
  const int32_t sw = in.V(), sh = in.V();
  const At d = in.Window();
  const int32_t dw = in.V(), dh = in.V();
  StretchCopy(e, s, sw, sh, d, dw, dh, Present);
  return 0;
}

// A macro, because only string literals join at compile time: "V" L becomes nine letters. Some
// rows use it just for its count of eight; in _shadow_composite the letters stand for other
// operands than those named beside it.
#define L "VVVVVVVV"  // S, sx, sy, w, h, D, dx, dy
// An operand string has to match its function's reads in number and kind: _channel_min has 14
// letters for 14 values. Template arguments run Separate, then Present, so <true, false> is the
// quiet three-value form; a single argument is Present. Member -1 is the opcode itself.
constexpr OpcodeInfo kOps[] = {
    {209, -1, "_grph", "W", WordLibraryOpcode},
    {209, 0, "_gradation_copy", "V" L, GradationCopyMember<false, true>},
    {209, 1, "_gradation_copy_quiet", "V" L, GradationCopyMember<false, false>},
    {209, 2, "_gradation_copy_bgr", "VVV" L, GradationCopyMember<true, true>},
    {209, 3, "_gradation_copy_bgr_quiet", "VVV" L, GradationCopyMember<true, false>},
    {209, 4, "_gradation_shadow_copy", "VV" L, GradationShadowCopyMember<false, true>},
    {209, 5, "_gradation_shadow_copy_quiet", "VV" L, GradationShadowCopyMember<false, false>},
    {209, 6, "_gradation_shadow_copy_bgr", "VVVV" L, GradationShadowCopyMember<true, true>},
    {209, 7, "_gradation_shadow_copy_bgr_quiet", "VVVV" L, GradationShadowCopyMember<true, false>},
    {209, 8, "_gradation_key_copy", "VVV" L, GradationKeyCopyMember<false, true>},
    {209, 9, "_gradation_key_copy_quiet", "VVV" L, GradationKeyCopyMember<false, false>},
    {209, 10, "_gradation_key_copy_bgr", "VVVVV" L, GradationKeyCopyMember<true, true>},
    {209, 11, "_gradation_key_copy_bgr_quiet", "VVVVV" L, GradationKeyCopyMember<true, false>},
    {209, 12, "_shadow_composite", "VVV" L "VVV", ShadowCompositeMember<false, true>},
    {209, 13, "_shadow_composite_quiet", "VVV" L "VVV", ShadowCompositeMember<false, false>},
    {209, 14, "_shadow_composite_bgr", "VVVVV" L "VVV", ShadowCompositeMember<true, true>},
    {209, 15, "_shadow_composite_bgr_quiet", "VVVVV" L "VVV", ShadowCompositeMember<true, false>},
    {209, 16, "_cmp_copy", L "VVV", CmpCopyMember<true>},
    {209, 17, "_cmp_copy_quiet", L "VVV", CmpCopyMember<false>},
    {209, 18, "_cross_fade", "V" L "VVV", CrossFadeMember<false, true>},
    {209, 19, "_cross_fade_quiet", "V" L "VVV", CrossFadeMember<false, false>},
    {209, 20, "_cross_fade_bgr", "VVV" L "VVV", CrossFadeMember<true, true>},
    {209, 21, "_cross_fade_bgr_quiet", "VVV" L "VVV", CrossFadeMember<true, false>},
    {209, 22, "_mask_fade", L "VVVVVV", MaskFadeMember<true>},
    {209, 23, "_mask_fade_quiet", L "VVVVVV", MaskFadeMember<false>},
    {209, 24, "_mask_channel_fade", "V" L "VVVVVV", MaskChannelFadeMember<true>},
    {209, 25, "_mask_channel_fade_quiet", "V" L "VVVVVV", MaskChannelFadeMember<false>},
    {209, 26, "_channel_min", "VVVVVVVVVVVVVV", ChannelMinMember<true>},
    {209, 27, "_channel_min_quiet", "VVVVVVVVVVVVVV", ChannelMinMember<false>},
    {209, 28, "_channel_min_in_place", "VVVVVVVVVV", ChannelMinInPlaceMember<true>},
    {209, 29, "_channel_min_in_place_quiet", "VVVVVVVVVV", ChannelMinInPlaceMember<false>},
    {209, 30, "_screen_copy", "VVVVVVVV", ScreenCopyMember},
    {209, 31, "_self_weight_blend", L "VVV", SelfWeightBlendMember<true>},
    {209, 32, "_self_weight_blend_quiet", L "VVV", SelfWeightBlendMember<false>},
    {209, 33, "_self_weight_blend_in_place", "VVVVVVVV", SelfWeightBlendInPlaceMember<true>},
    {209, 34, "_self_weight_blend_in_place_quiet", "VVVVVVVV", SelfWeightBlendInPlaceMember<false>},
    {209, 37, "_window_to_registers", "VVVVVR", WindowToRegistersMember},
    {209, 38, "_registers_to_window", "RVVVVV", RegistersToWindowMember<true>},
    {209, 39, "_registers_to_window_quiet", "RVVVVV", RegistersToWindowMember<false>},
    {209, 40, "_stretch_copy", "VVVVVVVVVV", StretchCopyMember<true>},
    {209, 41, "_stretch_copy_quiet", "VVVVVVVVVV", StretchCopyMember<false>},
};
#undef L

}  // namespace

// The span points at a constexpr table that lives as long as the program, so callers may keep it.
std::span<const OpcodeInfo> GrphLibOps() { return kOps; }

}  // namespace qelta
