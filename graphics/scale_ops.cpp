// The display scale opcodes (92, 113).
#include "graphics/messages.h"
#include "graphics/palette.h"
#include "graphics/present.h"
#include "graphics/window_table.h"
#include "script/opcode_families.h"
#include "script/operands.h"

namespace qelta {
namespace {

// Sets the scale, asking Retry or Cancel while it fails; Cancel stops the engine.
int SetScaleWithRetry(Engine& e, int32_t px, int32_t py) {
  while (!SetWindowScale(e, px, py)) {
    if (ReportGraphicsError(e, "SetWindowParに失敗しました", BoxIcon::Warning, BoxButtons::RetryCancel) !=
        BoxAnswer::Retry) {
      StopEngine(e);
      return -1;
    }
  }
  ApplyPalette(e);
  PresentAll(e);
  return 0;
}

int SetScale(Engine& e) {
  SkipHeader(e);
  const int32_t p = ValueOperand(e);
  return SetScaleWithRetry(e, p, p);
}

int SetScaleXy(Engine& e) {
  SkipHeader(e);
  const int32_t px = ValueOperand(e), py = ValueOperand(e);
  return SetScaleWithRetry(e, px, py);
}

constexpr OpcodeInfo kOps[] = {
    {92, -1, "_set_scale", "V", SetScale},
    {113, -1, "_set_scale_xy", "VV", SetScaleXy},
};

}  // namespace

std::span<const OpcodeInfo> ScaleOps() { return kOps; }

}  // namespace qelta
