// The blocking whole-screen transitions: a loop inside one instruction that draws a source
// window into a destination frame by frame, paced by the clock, presenting every frame
// itself. Pending clicks and keys are removed before and after; a key or button pressed
// meanwhile ends the loop early (the end state is drawn all the same).
//
// Frames are due on a grid of the type's period from the start. A frame whose time has
// passed before it was drawn is not shown: types that build the picture up do its drawing
// and show it with the next frame, the others skip it. Headless runs wait on the virtual
// clock, so no frame is late there and every run gives the same frames.
#pragma once

#include <cstdint>

#include "engine/engine.h"

namespace qelta {

// Types 1-15 wipe the source into the destination; 101-111 composite a layer through a mask
// over a background, from four pictures stacked in the source; other types copy at once.
void RunBlockingTransition(Engine& e, int32_t type, int32_t destination, int32_t source);

// Frame `frame` of a mask transition (101-111), drawn into the destination without presenting
// it or waiting; 24-bit windows only.
void DrawMaskFrame(Engine& e, int32_t type, int frame, int32_t destination, int32_t source);

// Scrolls a tall source picture through the destination's OS window, `step` rows a frame of
// `delay` ms, up to row `end` of the source, then copies the final part into the destination.
// 1 when input ended it.
int RunBlockingScroll(Engine& e, int32_t destination, int32_t source, int32_t delay, int32_t step, int32_t end);

}  // namespace qelta
