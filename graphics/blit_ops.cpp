// Fill, copy and show opcodes (6, 7, 152, 162, 166, 202-205).
#include "graphics/blit.h"
#include "engine/wait_modes.h"
#include "script/opcode_families.h"
#include "script/operands.h"

namespace qelta {
namespace {

int ClsCommon(Engine& e, bool rgb, bool present) {
  SkipHeader(e);
  int32_t v[7];
  // Read into an array first, because function arguments have no fixed evaluation order and the
  // operands must be taken in sequence: effect, colour, window, x, y, width, height.
  for (int32_t& x : v) x = ValueOperand(e);
  if (Cls(e, v[0], v[1], rgb, At{v[2], v[3], v[4]}, v[5], v[6], present) == 1) {
    // Only a recorded effect is waited for; an immediate or refused fill leaves the wait mode
    // alone.
    EnterWaitMode(e, kModeTransitionFirst);
    return 1;
  }
  return 0;
}

int CopyCommon(Engine& e, bool rgb, bool present) {
  SkipHeader(e);
  int32_t v[10];
  // The order is effect, key, source window, x, y, width, height, then destination window, x, y.
  for (int32_t& x : v) x = ValueOperand(e);
  if (Copy(e, v[0], v[1], rgb, At{v[2], v[3], v[4]}, v[5], v[6], At{v[7], v[8], v[9]}, present) == 1) {
    EnterWaitMode(e, kModeTransitionSecond);
    return 1;
  }
  return 0;
}

int ClsOp(Engine& e) { return ClsCommon(e, false, true); }
int ClsRgb(Engine& e) { return ClsCommon(e, true, true); }
// The quiet forms still draw when there is no effect, but do not present the result.
int ClsQuiet(Engine& e) { return ClsCommon(e, false, false); }
int ClsRgbQuiet(Engine& e) { return ClsCommon(e, true, false); }
int CopyOp(Engine& e) { return CopyCommon(e, false, true); }
int CopyRgb(Engine& e) { return CopyCommon(e, true, true); }
int CopyQuiet(Engine& e) { return CopyCommon(e, false, false); }
int CopyRgbQuiet(Engine& e) { return CopyCommon(e, true, false); }

int ShowRectOp(Engine& e) {
  SkipHeader(e);
  int32_t v[5];
  for (int32_t& x : v) x = ValueOperand(e);
  ShowRect(e, v[0], v[1], v[2], v[3], v[4]);
  return 0;
}

// The number of V letters has to match the array its handler fills: 7 for a fill, 10 for a copy, 5
// for ShowRectOp.
constexpr OpcodeInfo kOps[] = {
    {6, -1, "_cls", "VVVVVVV", ClsOp},
    {7, -1, "_copy", "VVVVVVVVVV", CopyOp},
    {152, -1, "_show_rect", "VVVVV", ShowRectOp},
    {162, -1, "_cls_rgb", "VVVVVVV", ClsRgb},
    {166, -1, "_copy_rgb", "VVVVVVVVVV", CopyRgb},
    {202, -1, "_cls_quiet", "VVVVVVV", ClsQuiet},
    {203, -1, "_copy_quiet", "VVVVVVVVVV", CopyQuiet},
    {204, -1, "_cls_rgb_quiet", "VVVVVVV", ClsRgbQuiet},
    {205, -1, "_copy_rgb_quiet", "VVVVVVVVVV", CopyRgbQuiet},
};

}  // namespace

std::span<const OpcodeInfo> BlitOps() { return kOps; }

}  // namespace qelta
