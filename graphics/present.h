// Presentation: the main window's picture is window 0 with the shown sub-windows composited
// above it at their places, converted to 0x00RRGGBB (8-bit surfaces through their colour
// table). Only the changed rectangle is converted and handed to the display.
#pragma once

#include "engine/engine.h"
#include "graphics/graphics_state.h"

namespace qelta {

// Shows a rectangle of a shown window's surface (window coordinates); nothing for a window
// that is not shown. The rectangle is clipped to the surface.
void PresentWindowRect(Engine& e, int index, int x, int y, int w, int h);
// Composes and shows an area of the picture (main window client coordinates).
void PresentPictureArea(Engine& e, Rect area);
void PresentAll(Engine& e);
// Copies a rectangle of a surface straight onto the OS window of `target` (the main window for
// an off-screen target) at (x, y) of its client area, without changing any surface; windows
// stacked above the target stay on top.
void DrawOntoWindow(Engine& e, int target, const Surface& source, int sx, int sy, int w, int h, int x, int y);

// One row of a surface as 0x00RRGGBB.
void ConvertRow(const Surface& s, int y, int x, int count, uint32_t* out);

}  // namespace qelta
