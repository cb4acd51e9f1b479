// Where a windowed backend shows the game screen and how pointer positions map back. The game
// screen is fitted into the window's drawable (aspect kept, centred, black bars around it);
// pointer positions become client coordinates of the game screen at the engine's scale, which
// the engine turns into game pixels by x 100 / scale, rounding down.
#pragma once

#include "platform/platform.h"

namespace qelta {

struct ScreenFit {
  int window_width = 0, window_height = 0;  // the OS window, in window coordinates
  int output_width = 0, output_height = 0;  // its drawable in pixels (more on high-density displays)
  int game_width = 0, game_height = 0;      // window 0
  int scale_x = 100, scale_y = 100;         // the engine's display scale in percent
};

// The drawable's rectangle that shows the game screen.
Rect FittedPicture(const ScreenFit& f);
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
