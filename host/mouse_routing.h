// Pointer events in client coordinates of the scaled game screen go to the window under the
// pointer in its surface pixels: the topmost shown sub-window that contains the point on the
// composited picture, else the main window. Sub-windows that are `movable` are dragged by the
// pointer.
#pragma once

#include "engine/engine.h"
#include "graphics/graphics_state.h"
#include "host/host_state.h"

namespace qelta {

// A MouseMove, ButtonDown or ButtonUp event.
void RoutePointer(Engine& e, const InputEvent& event);
// A mouse move message posted to the main window, in its client coordinates.
void MainWindowPointerMoved(Engine& e, int client_x, int client_y);

// The topmost shown sub-window whose surface contains the point of the picture (main window
// game coordinates), or 0 for the main window.
int WindowUnderPoint(const Engine& e, int x, int y);
// True when the point of a shown window lies in the drag margins (window pixels).
bool InDragMargins(const WindowRecord& w, int x, int y);

}  // namespace qelta
