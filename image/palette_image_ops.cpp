// The palette picture commands: _load_image8 (op 4), _load_image4 (op 5), _load_image8_ofs
// (op 150) into 8-bit windows, and _load_image8_rgb (op 209 member 35) into 24-bit ones.
#include <string>

#include "engine/error.h"
#include "graphics/palette.h"
#include "graphics/window_table.h"
#include "image/image_state.h"
#include "image/palette_loaders.h"
#include "image/picture_file.h"
#include "script/library_dispatch.h"
#include "script/opcode_families.h"
#include "script/operands.h"
#include "script/registers.h"
#include "script/text_substitution.h"

namespace qelta {
namespace {

// The palette mode operand m: where the palette goes and what follows the load.
enum class AfterLoad { Nothing, Brightness, BrightnessAndApply };

AfterLoad ChooseDestination(int32_t mode, int32_t first_register, uint8_t offset, PaletteDestination* d) {
  switch (mode) {
    case 0:
      *d = {PaletteDestination::Kind::Registers, first_register};
      return AfterLoad::Nothing;
    case -4:  // entry i lands in register first + i whatever the offset
      *d = {PaletteDestination::Kind::Registers, int64_t{first_register} - offset};
      return AfterLoad::Nothing;
    case -2:
      *d = {PaletteDestination::Kind::None, 0};
      return AfterLoad::Nothing;
    case -3:
      *d = {PaletteDestination::Kind::SourcePalette, 0};
      return AfterLoad::Brightness;
    default:
      *d = {PaletteDestination::Kind::SourcePalette, 0};
      return AfterLoad::BrightnessAndApply;
  }
}

template <PaletteImageFormat Format, bool WithOffset>
int LoadImageOp(Engine& e) {
  SkipHeader(e);
  const int32_t window = ValueOperand(e);
  PaletteLoad load;
  load.transparent = ValueOperand(e);
  load.placement = ValueOperand(e);
  load.x = ValueOperand(e);
  load.y = ValueOperand(e);
  const int32_t mode = ValueOperand(e);
  const int32_t first_register = RegisterOperand(e);
  if (WithOffset) load.offset = static_cast<uint8_t>(ValueOperand(e));
  const std::string name = SubstituteText(e, StringOperand(e));
  WindowAt(e, window);  // an index outside the table is a script fault
  const AfterLoad after = ChooseDestination(mode, first_register, load.offset, &load.destination);
  const int loaded = Format == PaletteImageFormat::Ps1 ? LoadPs1(e, name, window, load)
                                                       : LoadImage16(e, name, window, load);
  if (!loaded) {
    StopEngine(e);
    return -1;
  }
  // Nothing is presented here: unless the palette is applied, the script presents the pixels.
  if (after != AfterLoad::Nothing) ApplyBrightness(e);
  if (after == AfterLoad::BrightnessAndApply) ApplyPalette(e);
  return 0;
}

int LoadImage8Rgb(Engine& e) {
  const int32_t window = ValueOperand(e);
  const int32_t transparent = ValueOperand(e);
  const int32_t placement = ValueOperand(e);
  const int32_t x = ValueOperand(e);
  const int32_t y = ValueOperand(e);
  const std::string name = SubstituteText(e, StringOperand(e));
  int32_t result_registers[4];
  const bool with_results = MemberOperandsRemain(e);
  if (with_results)
    for (int32_t& r : result_registers) r = RegisterOperand(e);
  WindowAt(e, window);
  LoadRect& rect = e.image.load_rect;
  rect.x = x;
  rect.y = y;
  if (!LoadPs1Rgb(e, name, window, transparent, placement)) {
    StopEngine(e);
    return -1;
  }
  if (with_results) StoreLoadRect(e, result_registers);
  return 0;
}

constexpr OpcodeInfo kOps[] = {
    {4, -1, "_load_image8", "VVVVVVRS", LoadImageOp<PaletteImageFormat::Ps1, false>},
    {5, -1, "_load_image4", "VVVVVVRVS", LoadImageOp<PaletteImageFormat::Image16, true>},
    {150, -1, "_load_image8_ofs", "VVVVVVRVS", LoadImageOp<PaletteImageFormat::Ps1, true>},
    {209, 35, "_load_image8_rgb", "VVVVVS[RRRR]", LoadImage8Rgb},
};

}  // namespace

std::span<const OpcodeInfo> PaletteImageOps() { return kOps; }

}  // namespace qelta
