/*
 * Keeps the colours that are set apart from the colours that are shown. SetEntry stores a value as
 * source and derives its display value, through the brightness rule if the entry's flag is on;
 * ApplyPalette then copies display to logical and hands that to the 8-bit surfaces. The level, its
 * two colours and the fade's target and step live in script registers, so a new level reaches
 * existing entries only through ApplyBrightness followed by ApplyPalette, in that order.
 */
#include "graphics/palette.h"

#include <algorithm>
#include <string>

#include "graphics/present.h"
#include "graphics/window_table.h"
#include "script/registers.h"
#include "engine/script_fault.h"
#include "script/script_state.h"
#include "graphics/graphics_state.h"

namespace qelta {
namespace {

constexpr uint32_t kStaticLow[10] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080,
                                     0x800080, 0x008080, 0xC0C0C0, 0xC0DCC0, 0xA6CAF0};
constexpr uint32_t kStaticHigh[10] = {0xFFFBF0, 0xA0A0A4, 0x808080, 0xFF0000, 0x00FF00,
                                      0xFFFF00, 0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};

bool IsFreeEntry(int i) { return i >= 10 && i <= 245; }

uint32_t Derive(Engine& e, uint32_t v) {
  const int32_t level = Reg(e, kPaletteLevelRegister);
  const uint32_t low = static_cast<uint32_t>(Reg(e, kPaletteLowColorRegister));
  const uint32_t high = static_cast<uint32_t>(Reg(e, kPaletteHighColorRegister));
  uint32_t out = 0;
  for (int ch = 0; ch < 3; ++ch) {
    out |= uint32_t(BrightChannel(level, low, high, ch, static_cast<uint8_t>(v >> (8 * ch)))) << (8 * ch);
  }
  return out;
}

// Takes 64 bits so that a caller's sum of first index and offset is tested before it is narrowed.
void CheckIndex(int64_t index) {
  if (index < 0 || index > 255) ThrowScriptFault("palette index " + std::to_string(index) + " outside 0-255");
}

}  // namespace

uint32_t StaticColor(int index) {
  if (index >= 0 && index < 10) return kStaticLow[index];
  if (index >= 246 && index < 256) return kStaticHigh[index - 246];
  return 0;
}

// Levels 255 and 256 both give d = 0 and return x unchanged; lower levels pull toward the low
// colour, higher ones toward the high colour, and those above 511 count as 511. With a black low
// colour, level 128 and x = 200: d = 127, k = 127, and (129 * 200) >> 8 gives 100.
uint8_t BrightChannel(int32_t level, uint32_t low_rgb, uint32_t high_rgb, int channel, uint8_t x) {
  int64_t l = level, d;
  uint32_t color;
  if (l < 256) {
    color = low_rgb;
    d = 255 - l;
  } else {
    l = std::min<int64_t>(l, 511);
    color = high_rgb;
    d = l - 256;
  }
  // Channel 0 is blue, found in bits 16-23 of the RGB colour.
  const int64_t c = (color >> (8 * (2 - channel))) & 0xFF;
  const int64_t k = ((256 - c) * d) >> 8;
  const int64_t result = ((((256 - k) * x) >> 8) + (((256 - int64_t(x)) * c * d) >> 16));
  return static_cast<uint8_t>(result & 0xFF);
}

void InitPalette(Engine& e) {
  PaletteState& p = e.graphics.palette;
  for (int i = 0; i < 256; ++i) {
    const uint32_t rgb = StaticColor(i);  // 0x00RRGGBB is the entry layout
    p.source[i] = p.display[i] = rgb;
    p.logical[i] = rgb;
    // The static colours start exempt from brightness.
    p.brightness_flags[i] = IsFreeEntry(i) ? 1 : 0;
  }
}

void SetEntry(Engine& e, int64_t index, uint32_t value) {
  CheckIndex(index);
  PaletteState& p = e.graphics.palette;
  p.source[index] = value;
  p.display[index] = p.brightness_flags[index] ? Derive(e, value) : value;
}

void ApplyBrightness(Engine& e) {
  PaletteState& p = e.graphics.palette;
  // Always starts from source, so repeated level changes do not pile up rounding losses.
  for (int i = 10; i <= 245; ++i) p.display[i] = p.brightness_flags[i] ? Derive(e, p.source[i]) : p.source[i];
}

void ApplyPalette(Engine& e) {
  GraphicsState& g = e.graphics;
  for (int i = 0; i < 256; ++i) g.palette.logical[i] = g.palette.display[i] & 0xFFFFFF;
  Rect shown{};
  for (int i = 0; i < kWindowCount; ++i) {
    Surface* s = g.windows[i].surface.get();
    if (!s || s->color != 8) continue;
    // Hidden surfaces get the colours too, so they are right when shown later.
    s->colors = g.palette.logical;
    if (!IsShown(e, i)) continue;
    int x, y;
    ClientOrigin(e, i, &x, &y);
    const Rect r{x, y, x + s->width, y + s->height};
    shown = shown.Empty() ? r
                          : Rect{std::min(shown.left, r.left), std::min(shown.top, r.top),
                                 std::max(shown.right, r.right), std::max(shown.bottom, r.bottom)};
  }
  // One present of the rectangle around all shown 8-bit windows, after every surface has its new
  // colours.
  if (!shown.Empty()) PresentPictureArea(e, shown);
}

void ApplyUnlessBatched(Engine& e) {
  const ScriptState& s = e.script;
  // The cursor must already be past the current instruction, or its own opcode would be taken for
  // the next one. At the end of the code the palette is applied.
  if (s.image && s.cursor + 2 <= s.image->bytes.size()) {
    const int next = s.image->bytes[s.cursor] | s.image->bytes[s.cursor + 1] << 8;
    if (next >= 256 && next <= 271) return;
  }
  ApplyPalette(e);
}

bool FadeDone(Engine& e) {
  return Reg(e, kPaletteLevelRegister) == Reg(e, kPaletteTargetRegister) || Reg(e, kPaletteStepRegister) == 0;
}

void FadeStep(Engine& e) {
  if (FadeDone(e)) return;
  int32_t& level = Reg(e, kPaletteLevelRegister);
  const int64_t target = Reg(e, kPaletteTargetRegister);
  // The step's size counts; a negative step still moves toward the target.
  const int64_t step = std::abs(int64_t(Reg(e, kPaletteStepRegister)));
  // Stops exactly at the target: level 100, target 110 and step 7 give 107, then 110.
  const int64_t next = level < target ? std::min(int64_t(level) + step, target) : std::max(int64_t(level) - step, target);
  // Stored first, because ApplyBrightness reads the level from the register.
  level = static_cast<int32_t>(next);
  ApplyBrightness(e);
  ApplyPalette(e);
}

}  // namespace qelta
