// save grph (op 208 member 0): a rectangle of a window into a bitmap file.
#include "image/save_bitmap.h"

#include <string>
#include <vector>

#include "archive/file_access.h"
#include "base/encoding.h"
#include "engine/error.h"
#include "graphics/graphics_state.h"
#include "graphics/window_table.h"
#include "image/bmp_write.h"
#include "image/image_types.h"
#include "script/library_dispatch.h"
#include "script/opcode_families.h"
#include "script/operands.h"
#include "script/registers.h"
#include "script/text_substitution.h"

namespace qelta {
namespace {

// The result is SaveBitmap's failure value, so a check can return this call directly. The name is
// Shift-JIS: the box takes it unchanged, the log gets it as UTF-8.
int Refuse(Engine& e, const std::string& name, const std::string& why, bool prompt) {
  if (prompt) {
    ReportError(e, name + Sjis(" を保存できません(") + why + ")", BoxIcon::Warning, BoxButtons::Ok);
  } else {
    FileNote(e, SjisToUtf8(name) + " not saved: " + why);
  }
  return 0;
}

std::string RectText(int32_t x, int32_t y, int32_t w, int32_t h) {
  return std::to_string(w) + "x" + std::to_string(h) + " at (" + std::to_string(x) + ", " + std::to_string(y) + ")";
}

int SaveGrph(Engine& e) {
  const int32_t window = ValueOperand(e);
  // Declarators in one declaration run from left to right, so the operands are taken in script
  // order. As arguments of a single call their order would be unspecified.
  const int32_t x = ValueOperand(e), y = ValueOperand(e), w = ValueOperand(e), h = ValueOperand(e);
  const std::string name = SubstituteText(e, StringOperand(e));
  // The optional register selects how failures are handled: with it the script gets a result and
  // no prompt is shown, without it the user is asked and a failure stops the engine.
  const bool with_result = MemberOperandsRemain(e);
  const int32_t result = with_result ? RegisterOperand(e) : 0;
  WindowAt(e, window);  // an index outside the table is a script fault
  const int saved = SaveBitmap(e, window, x, y, w, h, name, !with_result);
  if (with_result) {
    // The register has the opposite sense of SaveBitmap's result: 0 means saved, 1 means failed.
    Reg(e, result) = saved ? 0 : 1;
    return 0;
  }
  if (!saved) {
    StopEngine(e);
    return -1;
  }
  return 0;
}

constexpr OpcodeInfo kOps[] = {
    {208, 0, "_save_grph", "VVVVVS[R]", SaveGrph},
};

}  // namespace

int SaveBitmap(Engine& e, int window, int32_t x, int32_t y, int32_t w, int32_t h, const std::string& name,
               bool prompt) {
  const Surface* s = SurfaceOf(e, window);
  if (!s) return Refuse(e, name, "window " + std::to_string(window) + " does not exist", prompt);
  if (w <= 0 || h <= 0) return Refuse(e, name, "an empty rectangle, " + RectText(x, y, w, h), prompt);
  // Only pixels of the window are saved: the rectangle is cut to it.
  const ImageTarget bounds{nullptr, s->width, s->height, s->color, s->stride};
  // The clip is relative to the requested rectangle, which is why x and y are added back below.
  // With x = -10 and w = 50 on a wide window, clip.left is 10 and clip.right 50, so 40 pixels are
  // saved from column 0.
  const ClipRect clip = ClipToTarget(x, y, w, h, bounds);
  if (clip.empty())
    return Refuse(e, name,
                  "the rectangle " + RectText(x, y, w, h) + " lies outside the " + std::to_string(s->width) + "x" +
                      std::to_string(s->height) + " window",
                  prompt);
  const int left = x + clip.left, top = y + clip.top;
  const uint8_t* top_left = s->Row(top) + static_cast<ptrdiff_t>(left) * s->BytesPerPixel();
  // The window's own stride is passed along with the clipped size, so that the encoder can step
  // from row to row inside the larger surface.
  const std::vector<uint8_t> file = EncodeBmp(top_left, s->stride, clip.right - clip.left, clip.bottom - clip.top,
                                              s->color, e.graphics.palette.source.data());
  return SaveWholeFile(e, name, file, prompt);
}

std::span<const OpcodeInfo> SaveImageOps() { return kOps; }

}  // namespace qelta
