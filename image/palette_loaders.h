// The loaders of the palette pictures: a PS1 or Image16 file into an 8-bit window with its
// palette going to `SourcePalette`, to registers or nowhere, and a PS1 file into a 24-bit
// window through the private palette that member 35 keeps between calls.
#pragma once

#include <cstdint>
#include <string>

#include "engine/engine.h"
#include "image/palette_image.h"

namespace qelta {

// Where a loader writes the picture's palette.
struct PaletteDestination {
  enum class Kind { None, SourcePalette, Registers };
  Kind kind = Kind::None;
  // Registers: slot s of the palette is register first_register + s (colour-value order).
  int64_t first_register = 0;
};

// The settings of one load, as the opcodes pass them.
struct PaletteLoad {
  PaletteDestination destination;
  int32_t transparent = -1;  // t: -1 the file's, -2 none, otherwise an index
  int32_t placement = 0;     // c
  int32_t x = 0, y = 0;
  uint8_t offset = 0;        // palette offset
};

// 1 drawn (or refused with a notice: a damaged picture, a window that cannot take it), 0
// failed: the file could not be read, or a bitmap in a PS1's place was refused. A register
// destination that reaches outside the registers raises ScriptFault before anything happens.
int LoadPs1(Engine& e, const std::string& name, int window, const PaletteLoad& load);
int LoadImage16(Engine& e, const std::string& name, int window, const PaletteLoad& load);

// Member 35: placed from `LoadRect` x and y, which then become the picture's position and its
// size. A shown window presents what was drawn. 1 / 0 as above.
int LoadPs1Rgb(Engine& e, const std::string& name, int window, int32_t transparent, int32_t placement);

}  // namespace qelta
