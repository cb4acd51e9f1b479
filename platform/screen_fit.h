// Where a windowed backend shows the game screen and how pointer positions map back. The game
// screen is fitted into the window's drawable (aspect kept, centred, black bars around it), or
// with integer scaling shown at the largest whole multiple that fits; pointer positions become
// client coordinates of the game screen at the engine's scale, which the engine turns into game
// pixels by x 100 / scale, rounding down. Drawing and input use the same rectangle, so a click
// lands on the pixel under the pointer whatever the filter and the scaling.
#pragma once

#include "platform/platform.h"

namespace qelta {

// How the game screen is stretched to the window. Sharp: nearest-neighbour up to the largest
// whole multiple of the game screen that fits, then smooth from there to the window, so that
// every game pixel keeps one size and edges stay crisp at any scale.
enum class ScreenFilter { Nearest, Sharp, Linear };

struct ScreenFit {
  int window_width = 0, window_height = 0;  // the OS window, in window coordinates
  int output_width = 0, output_height = 0;  // its drawable in pixels (more on high-density displays)
  int game_width = 0, game_height = 0;      // window 0
  int scale_x = 100, scale_y = 100;         // the engine's display scale in percent
  bool integer_scale = false;               // only whole multiples of the game screen
};

// The drawable's rectangle that shows the game screen. With integer scaling it is the largest
// whole multiple that fits, centred; a drawable smaller than the game screen shows it fitted.
Rect FittedPicture(const ScreenFit& f);
// The whole multiple of the game screen that the sharp filter draws with nearest neighbour
// before it smooths to `picture`: the largest that fits into it, at least 1.
int SharpMultiple(const ScreenFit& f, const Rect& picture);
// A pointer position in window coordinates to client coordinates. Positions beside the picture
// give client coordinates outside the game screen (negative, or at least its scaled size).
// Returns false when the geometry is empty.
bool WindowToClient(const ScreenFit& f, int window_x, int window_y, int* client_x, int* client_y);
// The window position of a client position (for moving the pointer there).
bool ClientToWindow(const ScreenFit& f, int client_x, int client_y, int* window_x, int* window_y);

// The game pixel of a client coordinate on one axis: client x 100 / scale, rounding down (so
// that a point left of or above the screen stays outside it).
int ClientToGame(int client, int scale_percent);
// The smallest client coordinate that maps to the game pixel.
int GameToClient(int game, int scale_percent);

}  // namespace qelta
