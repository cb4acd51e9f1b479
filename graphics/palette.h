// The three palettes: `SourcePalette` (what scripts and images set), `DisplayPalette` (after the
// brightness) and the logical palette the surfaces are shown through, with brightness and fades.
#pragma once

#include <cstdint>

#include "engine/engine.h"
#include "graphics/graphics_state.h"

namespace qelta {

// Registers with fixed roles.
constexpr int kPaletteLevelRegister = 1000;
constexpr int kPaletteLowColorRegister = 1001;
constexpr int kPaletteHighColorRegister = 1002;
constexpr int kPaletteTargetRegister = 1003;
constexpr int kPaletteStepRegister = 1004;

// The system's twenty static colours (entries 0-9 and 246-255), 0x00RRGGBB.
uint32_t StaticColor(int index);

void InitPalette(Engine& e);
// Entry value v = blue + 256 green + 65536 red. Index outside 0-255 raises ScriptFault.
void SetEntry(Engine& e, int64_t index, uint32_t value);
void ApplyBrightness(Engine& e);
// Builds the logical palette, sets every 8-bit surface's colour table and shows every shown
// 8-bit window again.
void ApplyPalette(Engine& e);
// ApplyPalette unless the instruction at the cursor is a palette opcode (256-271), which then
// applies for the whole run.
void ApplyUnlessBatched(Engine& e);
// One step of the palette fade (every tick).
void FadeStep(Engine& e);
// True when no fade is running.
bool FadeDone(Engine& e);

// One channel value through the brightness rule.
uint8_t BrightChannel(int32_t level, uint32_t low_rgb, uint32_t high_rgb, int channel, uint8_t x);

// Script RGB colours are 0x00BBGGRR; entries hold red in bits 16-23.
inline uint32_t RgbToEntry(uint32_t rgb) {
  return (rgb & 0xFF00FF00u) | ((rgb & 0xFF) << 16) | ((rgb >> 16) & 0xFF);
}
inline uint32_t EntryToRgb(uint32_t v) { return RgbToEntry(v); }

}  // namespace qelta
