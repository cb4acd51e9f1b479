// Copies onto OS windows, stretched copies and the exchange of pixels with the registers.
#pragma once

#include "graphics/blit.h"

namespace qelta {

// Copies a rectangle of S onto D's OS window at (dx, dy); D's surface is not changed.
void ScreenCopy(Engine& e, At s, int w, int h, At d);
// Stretches (nearest pixel) the source rectangle onto the destination rectangle.
void StretchCopy(Engine& e, At s, int sw, int sh, At d, int dw, int dh, bool present);
// 24-bit pixels as bytes in the register array, 3 x w bytes per row without gaps.
void WindowToRegisters(Engine& e, At at, int w, int h, int32_t first_register);
void RegistersToWindow(Engine& e, int32_t first_register, At at, int w, int h, bool present);

}  // namespace qelta
