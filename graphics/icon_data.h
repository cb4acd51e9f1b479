// `IconData`: the values a script places for the icon items of choice lists, hit shapes
// (rectangles ended by -1) and drawing programs (ended by -1), at positions of its choice.
#pragma once

#include <cstdint>

#include "engine/engine.h"

namespace qelta {

// Frees IconData and makes `bytes` zero bytes of it (whole values only); while the memory is
// not there the player is asked to retry. 1, or 0 after Cancel.
int IconAlloc(Engine& e, int32_t bytes);

// Runs the drawing program at `position` of IconData to its end (-1) at once, with the
// commands of icon programs. A program that leaves IconData or holds a code icon programs do
// not have stops there. Gives 0 (no drawing command has a result).
int RunIconProgram(Engine& e, int64_t position);

}  // namespace qelta
