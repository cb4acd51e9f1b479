// Where a main window of a wanted client size goes on the desktop: whole, frame and title bar
// included, inside the display's usable area (the desktop without its panels), made smaller
// with the game screen's aspect kept when it would not fit.
#pragma once

#include <optional>

#include "platform/platform.h"

namespace qelta {

// The window manager's decorations around the client area, in window coordinates.
struct WindowFrame {
  int left = 0, top = 0, right = 0, bottom = 0;
};

struct WindowPlacement {
  int x = 0, y = 0;           // the client area's top-left corner on the desktop
  int width = 0, height = 0;  // the client size
  bool reduced = false;       // smaller than wanted, to fit the usable area
};

struct Point {
  int x = 0, y = 0;
};

// The placement of a client area of width x height. `at` is where the client area is now:
// it stays there when the whole window fits, and moves just far enough to come inside
// otherwise; without it the window is centred in the usable area. An empty usable area (or one
// smaller than the frame) places nothing: the size stays as wanted and the position is `at`, or
// the area's centre.
WindowPlacement PlaceWindow(int width, int height, const Rect& usable, const WindowFrame& frame,
                            std::optional<Point> at = std::nullopt);

}  // namespace qelta
