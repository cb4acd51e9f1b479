// The main window's own state: activation, full screen, the last client size, sub-window
// dragging.
#pragma once

#include <cstdint>

namespace qelta {

// A shown window that the pointer is dragging.
struct SubWindowDrag {
  int window = -1;            // -1: none
  int start_x = 0, start_y = 0;  // the pointer at the press, main window game coordinates
  int origin_x = 0, origin_y = 0;  // the window's client origin then
};

struct MainWindowState {
  bool active = false;
  int32_t activation_handling = 1;  // 1: react to activation changes
  int32_t activation_special = 0;   // 2: a movie player took the activation
  int32_t fullscreen = 0;           // set by display-mode switching
  int last_client_width = 0, last_client_height = 0;

  // Sub-windows: the drag tolerance, the window being dragged and where a pressed window was
  // when its primary press began.
  int32_t drag_tolerance_x = 0, drag_tolerance_y = 0;
  SubWindowDrag drag;
  int press_origin_x = 0, press_origin_y = 0;
};

}  // namespace qelta
