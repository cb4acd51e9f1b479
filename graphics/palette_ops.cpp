// Palette opcodes: entries, brightness level, flags, blocks, apply and the fade wait.
#include "graphics/palette.h"
#include "script/opcode_families.h"
#include "script/operands.h"
#include "script/registers.h"
#include "engine/script_fault.h"
#include "graphics/graphics_state.h"

namespace qelta {
namespace {

// The parts are summed unmasked, so one above 255 carries into the next channel: green 256 adds 1
// to red.
uint32_t FromParts(int32_t red, int32_t green, int32_t blue) {
  return static_cast<uint32_t>(blue) + 256u * static_cast<uint32_t>(green) + 65536u * static_cast<uint32_t>(red);
}

// For the opcodes that index the palette arrays directly; the setters rely on the same test inside
// SetEntry.
void CheckIndex(int64_t index) {
  if (index < 0 || index > 255) ThrowScriptFault("palette index " + std::to_string(index) + " outside 0-255");
}

int PaletteApply(Engine& e) {
  SkipHeader(e);
  ApplyPalette(e);
  return 0;
}

// Operands are read in separate initialisers because their order matters: index, red, green, blue.
// All must be consumed before ApplyUnlessBatched looks at the next opcode.
int SetPaletteParts(Engine& e, bool refresh) {
  SkipHeader(e);
  const int32_t index = ValueOperand(e);
  const int32_t r = ValueOperand(e), g = ValueOperand(e), b = ValueOperand(e);
  SetEntry(e, index, FromParts(r, g, b));
  if (refresh) ApplyUnlessBatched(e);
  return 0;
}

int SetPaletteRgbCommon(Engine& e, bool refresh) {
  SkipHeader(e);
  const int32_t index = ValueOperand(e);
  const uint32_t rgb = static_cast<uint32_t>(ValueOperand(e));
  // Swaps red and blue: script red 0x000000FF becomes entry 0x00FF0000.
  SetEntry(e, index, RgbToEntry(rgb));
  if (refresh) ApplyUnlessBatched(e);
  return 0;
}

int SetPalette(Engine& e) { return SetPaletteParts(e, true); }
// The quiet forms change source and display, but surfaces keep their old colours until a later
// ApplyPalette.
int SetPaletteQuiet(Engine& e) { return SetPaletteParts(e, false); }
int SetPaletteRgb(Engine& e) { return SetPaletteRgbCommon(e, true); }
int SetPaletteRgbQuiet(Engine& e) { return SetPaletteRgbCommon(e, false); }

// Leaves the fade's target and step alone, so with a nonzero step FadeStep goes on from this new
// level toward the target.
int SetPaletteLevel(Engine& e) {
  SkipHeader(e);
  Reg(e, kPaletteLevelRegister) = ValueOperand(e);
  ApplyBrightness(e);
  ApplyUnlessBatched(e);
  return 0;
}

int WaitPalette(Engine& e) {
  if (!FadeDone(e)) return 1;  // the same instruction runs again on the next tick
  // Moves the cursor on before ApplyUnlessBatched, which examines the opcode found there.
  SkipInstruction(e);
  ApplyUnlessBatched(e);
  return 1;
}

// Reads the source entry, so the script gets back the colour that was set, not the brightened one.
// The index is checked before a register is written.
int GetPalette(Engine& e) {
  SkipHeader(e);
  const int32_t rr = RegisterOperand(e), rg = RegisterOperand(e), rb = RegisterOperand(e);
  const int32_t index = ValueOperand(e);
  CheckIndex(index);
  const uint32_t v = e.graphics.palette.source[index];
  Reg(e, rr) = (v >> 16) & 0xFF;
  Reg(e, rg) = (v >> 8) & 0xFF;
  Reg(e, rb) = v & 0xFF;
  return 0;
}

int GetPaletteRgb(Engine& e) {
  SkipHeader(e);
  const int32_t r = RegisterOperand(e);
  const int32_t index = ValueOperand(e);
  CheckIndex(index);
  // EntryToRgb undoes the swap made on setting, top byte included.
  Reg(e, r) = static_cast<int32_t>(EntryToRgb(e.graphics.palette.source[index]));
  return 0;
}

int SetPaletteFlag(Engine& e) {
  SkipHeader(e);
  const int32_t index = ValueOperand(e);
  const int32_t flag = ValueOperand(e);
  CheckIndex(index);
  // Only the low byte is kept, and any nonzero value means on. The displayed colour follows at the
  // next ApplyBrightness or SetEntry for this entry.
  e.graphics.palette.brightness_flags[index] = static_cast<uint8_t>(flag);
  return 0;
}

int GetPaletteFlag(Engine& e) {
  SkipHeader(e);
  const int32_t r = RegisterOperand(e);
  const int32_t index = ValueOperand(e);
  CheckIndex(index);
  // Sign-extended, so a flag set to -1 is stored as 255 and reads back as -1.
  Reg(e, r) = static_cast<int8_t>(e.graphics.palette.brightness_flags[index]);
  return 0;
}

int SetPaletteBlockCommon(Engine& e, bool refresh) {
  SkipHeader(e);
  const int64_t first = ValueOperand(e), first_reg = ValueOperand(e), count = ValueOperand(e);
  // Indices are 64-bit so the sums cannot wrap. A zero or negative count sets nothing, and an
  // index outside 0-255 raises the fault after the entries before it are already set.
  for (int64_t i = 0; i < count; ++i) SetEntry(e, first + i, RgbToEntry(static_cast<uint32_t>(Reg(e, first_reg + i))));
  if (refresh) ApplyUnlessBatched(e);
  return 0;
}

int SetPaletteBlock(Engine& e) { return SetPaletteBlockCommon(e, true); }
int SetPaletteBlockQuiet(Engine& e) { return SetPaletteBlockCommon(e, false); }

int GetPaletteBlock(Engine& e) {
  SkipHeader(e);
  // The register comes first here, while the block setters take the entry first. It is a value
  // operand holding a register number, so scripts can compute it.
  const int64_t first_reg = ValueOperand(e), first = ValueOperand(e), count = ValueOperand(e);
  for (int64_t i = 0; i < count; ++i) {
    CheckIndex(first + i);
    Reg(e, first_reg + i) = static_cast<int32_t>(EntryToRgb(e.graphics.palette.source[first + i]));
  }
  return 0;
}

// The letters follow the order in which each handler reads its operands: V through ValueOperand, R
// through RegisterOperand. ApplyUnlessBatched tests for 256-271, so the opcodes from 272 on do not
// hold back the apply of a setter before them.
constexpr OpcodeInfo kOps[] = {
    {256, -1, "_palette_apply", "", PaletteApply},
    {257, -1, "_set_palette", "VVVV", SetPalette},
    {258, -1, "_set_palette_rgb", "VV", SetPaletteRgb},
    {259, -1, "_set_palette_level", "V", SetPaletteLevel},
    {272, -1, "_wait_palette", "", WaitPalette},
    {273, -1, "_set_palette_quiet", "VVVV", SetPaletteQuiet},
    {274, -1, "_set_palette_rgb_quiet", "VV", SetPaletteRgbQuiet},
    {275, -1, "_get_palette", "RRRV", GetPalette},
    {276, -1, "_get_palette_rgb", "RV", GetPaletteRgb},
    {277, -1, "_set_palette_flag", "VV", SetPaletteFlag},
    {278, -1, "_get_palette_flag", "RV", GetPaletteFlag},
    {279, -1, "_set_palette_block", "VVV", SetPaletteBlock},
    {280, -1, "_set_palette_block_quiet", "VVV", SetPaletteBlockQuiet},
    {281, -1, "_get_palette_block", "VVV", GetPaletteBlock},
};

}  // namespace

std::span<const OpcodeInfo> PaletteOps() { return kOps; }

}  // namespace qelta
