/*
 * Draws palette pictures into windows. The two 8-bit loaders share LoadPaletteImage, which writes
 * indices to the window and sends the colours to the source palette, to registers or nowhere,
 * while LoadPs1Rgb puts colours into a 24-bit window. Both routes read the file, then look up the
 * window, then decode, and report a failed status as a warning box. Register palettes go through
 * RegisterSlots, a copy that is filled before the decode and stored after it.
 */
#include "image/palette_loaders.h"

#include <algorithm>
#include <array>
#include <climits>
#include <optional>
#include <string>
#include <vector>

#include "base/encoding.h"
#include "engine/error.h"
#include "engine/script_fault.h"
#include "graphics/graphics_state.h"
#include "graphics/present.h"
#include "graphics/window_table.h"
#include "image/bmp.h"
#include "image/image_state.h"
#include "image/picture_file.h"
#include "script/script_state.h"

namespace qelta {
namespace {

void Notice(Engine& e, const ImageStatus& status, const std::string& name) {
  ReportError(e, ImageFaultMessage(status, name), BoxIcon::Warning, BoxButtons::Ok);
}

// The window's pixels when it exists with the depth the picture needs; otherwise a notice.
bool WindowTarget(Engine& e, const std::string& name, int window, int bits, ImageTarget* target) {
  Surface* s = SurfaceOf(e, window);
  if (!s) {
    Notice(e, ImageStatus::Fail(ImageFault::Target, "window " + std::to_string(window) + " does not exist"), name);
    return false;
  }
  // The depth must match exactly, because the row writers put one byte per pixel into an 8-bit
  // window and three into a 24-bit one.
  if (s->color != bits) {
    Notice(e, ImageStatus::Fail(ImageFault::Target, "window " + std::to_string(window) + " is " +
                                                        std::to_string(s->color) + "-bit, the picture needs " +
                                                        std::to_string(bits) + " bits"),
           name);
    return false;
  }
  *target = {s->bits(), s->width, s->height, s->color, s->stride};
  return true;
}

// The palette slots a load writes into registers, copied out of them first and back after.
class RegisterSlots {
 public:
  // The slots a picture of `format` can write, with the offset; every one of their registers
  // must exist.
  RegisterSlots(Engine& e, int64_t first, PaletteImageFormat format, uint8_t offset) : e_(e), first_(first) {
    const int entries = format == PaletteImageFormat::Ps1 ? 256 : 16;
    // Slots wrap at 256: 16 entries at offset 250 mark slots 250 to 255 and 0 to 9. With 256
    // entries every slot is marked whatever the offset.
    for (int i = 0; i < entries; ++i) used_[(offset + i) & 0xFF] = true;
    int64_t low = INT64_MAX, high = INT64_MIN;
    for (int s = 0; s < 256; ++s)
      if (used_[s]) {
        low = std::min(low, first + s);
        high = std::max(high, first + s);
      }
    const auto& regs = e.script.registers;
    // low and high both belong to marked slots, so the span is as tight as the writes need: slots
    // 16 to 31 with first 100 check registers 116 to 131.
    if (low < 0 || high >= static_cast<int64_t>(regs.size()))
      ThrowScriptFault("the palette registers " + std::to_string(low) + " to " + std::to_string(high) +
                       " lie outside the " + std::to_string(regs.size()) + " registers");
    // Slots start with the registers' present values, so an entry the decoder leaves alone is
    // stored back unchanged.
    for (int s = 0; s < 256; ++s)
      if (used_[s]) slots_[s] = static_cast<uint32_t>(regs[static_cast<size_t>(first + s)]);
  }
  std::array<uint32_t, 256>& slots() { return slots_; }
  void Store() {
    for (int s = 0; s < 256; ++s)
      if (used_[s]) e_.script.registers[static_cast<size_t>(first_ + s)] = static_cast<int32_t>(slots_[s]);
  }

 private:
  Engine& e_;
  int64_t first_;
  std::array<bool, 256> used_{};
  std::array<uint32_t, 256> slots_{};
};

int LoadPaletteImage(Engine& e, PaletteImageFormat format, const std::string& name, int window,
                     const PaletteLoad& load) {
  // Built ahead of the file read so that a bad register range throws before the file is opened. It
  // must also outlive draw, which points into its slots.
  std::optional<RegisterSlots> registers;
  if (load.destination.kind == PaletteDestination::Kind::Registers)
    registers.emplace(e, load.destination.first_register, format, load.offset);

  std::vector<uint8_t> file;
  if (!ReadPictureFile(e, name, &file)) return 0;
  ImageTarget target;
  if (!WindowTarget(e, name, window, 8, &target)) return 1;

  PaletteImageDraw draw;
  switch (load.destination.kind) {
    case PaletteDestination::Kind::None: draw.palette_write = PaletteWrite::None; break;
    case PaletteDestination::Kind::SourcePalette:
      draw.palette_write = PaletteWrite::Platform;
      // The decoder gets the engine's own palette here, without the copy that registers go
      // through.
      draw.palette = &e.graphics.palette.source;
      break;
    case PaletteDestination::Kind::Registers:
      draw.palette_write = PaletteWrite::ColourValue;
      draw.palette = &registers->slots();
      break;
  }

  if (format == PaletteImageFormat::Ps1 && LooksLikeBmp(file)) {
    // A bitmap takes the place of a PS1 picture: its colour table goes to slots 0 onward as it
    // is, at the window's top-left corner.
    const ImageStatus s =
        ReadBmp8(file, target, draw.palette_write == PaletteWrite::None ? nullptr : draw.palette);
    if (!s) {
      Notice(e, s, name);
      return 0;
    }
    // A PS1 load has all 256 slots marked, so the bitmap's table reaches the registers from slot 0
    // even when load.offset is not 0.
    if (registers) registers->Store();
    return 1;
  }

  draw.offset = load.offset;
  draw.transparent_argument = load.transparent;
  draw.placement = load.placement;
  draw.x = load.x;
  draw.y = load.y;
  const ImageStatus s = format == PaletteImageFormat::Ps1 ? DecodePs1(file, draw, target)
                                                          : DecodeImage16(file, draw, target);
  // Stored before the status is looked at, so palette entries decoded ahead of a failure still
  // reach the registers.
  if (registers) registers->Store();
  if (!s) Notice(e, s, name);
  return 1;
}

}  // namespace

int LoadPs1(Engine& e, const std::string& name, int window, const PaletteLoad& load) {
  return LoadPaletteImage(e, PaletteImageFormat::Ps1, name, window, load);
}

int LoadImage16(Engine& e, const std::string& name, int window, const PaletteLoad& load) {
  return LoadPaletteImage(e, PaletteImageFormat::Image16, name, window, load);
}

int LoadPs1Rgb(Engine& e, const std::string& name, int window, int32_t transparent, int32_t placement) {
  std::vector<uint8_t> file;
  if (!ReadPictureFile(e, name, &file)) return 0;
  ImageTarget target;
  if (!WindowTarget(e, name, window, 24, &target)) return 1;
  if (LooksLikeBmp(file)) {
    Notice(e, ImageStatus::Fail(ImageFault::Target, "a bitmap is not a PS1 picture; loadgrph draws bitmaps"), name);
    return 1;
  }
  // A reference into the engine state: x and y are inputs to the decode, and the same rectangle is
  // replaced by the result below.
  LoadRect& rect = e.image.load_rect;
  // The width of -1 stands for nothing placed. If the decoder leaves it, the load rectangle keeps
  // its old values and nothing is presented.
  PlacedPicture placed{0, 0, -1, -1};
  const ImageStatus s =
      DecodePs1Colours(file, e.image.rgb_palette, transparent, placement, rect.x, rect.y, target, &placed);
  if (placed.width >= 0) {
    rect = {placed.x, placed.y, placed.width, placed.height};
    // Rows drawn before a damaged part are shown too.
    if (IsShown(e, window)) PresentWindowRect(e, window, placed.x, placed.y, placed.width, placed.height);
  }
  if (!s) Notice(e, s, name);
  return 1;
}

}  // namespace qelta
