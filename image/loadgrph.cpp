// loadgrph (op 163): a picture file into a window at a position.
#include <string>
#include <vector>

#include "graphics/present.h"
#include "graphics/window_table.h"
#include "engine/error.h"
#include "image/load_dispatch.h"
#include "image/picture_file.h"
#include "image/plugins.h"
#include "base/encoding.h"
#include "script/opcode_families.h"
#include "script/operands.h"
#include "script/registers.h"
#include "script/text_substitution.h"
#include "image/image_state.h"

namespace qelta {
namespace {

// 1 loaded (or refused with a notice, as a PT1 the window cannot take), 0 failed.
int LoadPicture(Engine& e, const std::string& name, int window, int32_t key, int32_t mode, int channel_mask) {
  LoadRect& rect = e.image.load_rect;
  // Plug-in pictures take neither the placement mode nor the channel mask.
  if (ReaderForName(name) == PictureReader::Plugin) return LoadViaPlugin(e, name, window, key);
  std::vector<uint8_t> file;
  if (!ReadPictureFile(e, name, &file)) return 0;
  Surface* surface = SurfaceOf(e, window);
  if (!surface) {
    ReportError(e, name + Sjis(" を読み込めません(") + "window " + std::to_string(window) + " does not exist)",
                BoxIcon::Warning, BoxButtons::Ok);
    // Without a window, a PT1 still counts as loaded and the script goes on, but a bitmap returns
    // 0 and stops the engine.
    return ReaderForContent(file) == PictureReader::Pt1 ? 1 : 0;
  }
  const ImageTarget target{surface->bits(), surface->width, surface->height, surface->color, surface->stride};
  const LoadResult result = LoadPictureInto(file, target, key, mode, channel_mask, rect);
  if (!result.status.ok()) {
    ReportError(e, ImageFaultMessage(result.status, name), BoxIcon::Warning, BoxButtons::Ok);
  }
  // Does not depend on the status: a PT1 that failed partway still reports its area, and the rows
  // drawn so far are shown.
  if (result.width > 0 && result.height > 0 && IsShown(e, window)) {
    PresentWindowRect(e, window, result.x, result.y, result.width, result.height);
  }
  return result.loaded ? 1 : 0;
}

// Operands are taken from the script one after another, so the reads must keep the order of the
// signature in kOps.
int Loadgrph(Engine& e) {
  SkipHeader(e);
  const int32_t window = ValueOperand(e);
  const int32_t key = ValueOperand(e);
  const int32_t mode = ValueOperand(e);
  const int32_t x = ValueOperand(e);
  const int32_t y = ValueOperand(e);
  const std::string name = SubstituteText(e, StringOperand(e));
  int32_t result_registers[4];
  const bool with_results = OperandsRemain(e);
  if (with_results) {
    // Only the register operands are read here; they are written after the load.
    for (int32_t& r : result_registers) r = RegisterOperand(e);
  }
  // The mask can only follow the four result registers, since the first operands left after the
  // name are taken as registers.
  const int channel_mask = OperandsRemain(e) ? ValueOperand(e) : 7;
  WindowAt(e, window);  // an index outside the table is a script fault
  LoadRect& rect = e.image.load_rect;
  // Set before the load because placement starts from these values. They stay even if the picture
  // is refused, while width and height keep those of the previous load.
  rect.x = x;
  rect.y = y;
  if (!LoadPicture(e, name, window, key, mode, channel_mask)) {
    StopEngine(e);
    return -1;
  }
  if (with_results) StoreLoadRect(e, result_registers);
  return 0;
}

constexpr OpcodeInfo kOps[] = {
    {163, -1, "loadgrph", "VVVVVS[RRRR[V]]", Loadgrph},
};

}  // namespace

std::span<const OpcodeInfo> ImageLoadOps() { return kOps; }

}  // namespace qelta
