// Click regions: rectangles on windows that show a hover and a pressed image under the mouse
// and send their command identifier as a menu command when the primary button is released
// on them.
#pragma once

#include <cstdint>

#include "engine/engine.h"
#include "input/input_state.h"

namespace qelta {

// The first active region on the window that contains the point, or -1.
int HitRegion(const Engine& e, int window, int x, int y);

// True when a region took the input.
bool RegionHover(Engine& e, int window, int x, int y);
bool RegionPress(Engine& e, int window, int x, int y);
bool RegionRelease(Engine& e, int window, int x, int y);

// Puts the current region back to its normal look (also when a choice selection starts).
void RestoreRegionNormalLook(Engine& e);

// Region definitions (ops 154-156). `values` are the 15 values after the active flag.
void SetClickRegion(Engine& e, int32_t index, const int32_t values[15]);
void DeleteClickRegion(Engine& e, int32_t index);
void ClearClickRegions(Engine& e);

}  // namespace qelta
