// `IconData`: the values a script places for the icon items of choice lists, hit shapes
// (rectangles ended by -1) and drawing programs (ended by -1), at positions of its choice.
#pragma once

#include <cstdint>
#include <optional>

#include "engine/engine.h"

namespace qelta {

// Frees IconData and makes `bytes` zero bytes of it (whole values only); while the memory is
// not there the player is asked to retry. 1, or 0 after Cancel.
int IconAlloc(Engine& e, int32_t bytes);

// Runs the drawing program at `position` of IconData to its end (-1) at once, with the
// commands of icon programs. A program that leaves IconData or holds a code icon programs do
// not have stops there. Gives 0 (no drawing command has a result).
int RunIconProgram(Engine& e, int64_t position);

// One rectangle of a hit shape, in the coordinates of the choice list's window. A shape is a
// run of them that ends at the value -1 in a rectangle's x position, or where IconData ends (a
// rectangle cut short by the end counts for nothing).
struct IconRect {
  int32_t x = 0, y = 0, width = 0, height = 0;
};

// The shape's first rectangle, or none when the shape is empty or starts outside IconData.
std::optional<IconRect> FirstIconRect(const Engine& e, int64_t position);
// True when a rectangle of the shape at `position` holds the point.
bool IconShapeHolds(const Engine& e, int64_t position, int64_t x, int64_t y);

}  // namespace qelta
