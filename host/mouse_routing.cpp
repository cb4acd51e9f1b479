#include "host/mouse_routing.h"

#include <algorithm>
#include <cstdlib>

#include "graphics/window_table.h"
#include "host/scheduler.h"
#include "input/buttons.h"
#include "platform/screen_fit.h"
#include "input/input_state.h"
#include "host/host_state.h"
#include "graphics/graphics_state.h"

namespace qelta {
namespace {

bool InsidePicture(const Engine& e, int x, int y) {
  const Picture& p = e.graphics.picture;
  return x >= 0 && y >= 0 && x < p.width && y < p.height;
}

// The hit test and the client messages of the main window.
void MainWindowPointer(Engine& e, int x, int y, const InputEvent& ev) {
  const bool inside = InsidePicture(e, x, y);
  if (e.input.input_enabled == 1) {
    if (inside) PollMainWindowButtons(e, x, y);
    else BlockButtonTracking(e);
  }
  if (!inside || e.stopping) return;
  if (ev.kind == InputKind::MouseMove) {
    if (e.input.input_enabled == 1) PointerMoved(e, 0, x, y);
  } else if (ev.kind == InputKind::ButtonDown &&
             (ev.button == MouseButton::Left || ev.button == MouseButton::Right)) {
    const int32_t mode = CurrentWaitMode(e);
    if (mode == kModeMesLibVideo || mode == kModeSecondVideoClick) EndWaitMode(e);
  }
}

void StartDrag(Engine& e, int index, int gx, int gy) {
  SubWindowDrag& d = e.host.window.drag;
  d.window = index;
  d.start_x = gx;
  d.start_y = gy;
  ClientOrigin(e, index, &d.origin_x, &d.origin_y);
  OrderSubWindows(e);
}

// The hit test and the client messages of a sub-window at (x, y) of its surface; (gx, gy) is
// the same point on the picture.
void SubWindowPointer(Engine& e, int index, int x, int y, int gx, int gy, const InputEvent& ev) {
  const WindowRecord& w = e.graphics.windows[index];
  const bool without_margins = w.drag_left == -1;
  const bool body_drags = w.movable == 1 && without_margins;
  InputState& in = e.input;
  if (in.input_enabled != 1) return;
  int& primary = in.tracking[kPrimaryButton];
  if (!ButtonIsDown(e, kPrimaryButton)) {
    const bool pressed_here = primary == index;
    primary = kTrackingNone;
    if (pressed_here) RaiseButtonEvent(e, kPrimaryButton, false, index, x, y);
  } else if (primary == kTrackingNone) {
    if (w.movable == 1 && !without_margins && InDragMargins(w, x, y)) {
      StartDrag(e, index, gx, gy);  // a press in the margins only drags
    } else {
      primary = index;
      ClientOrigin(e, index, &e.host.window.press_origin_x, &e.host.window.press_origin_y);
      RaiseButtonEvent(e, kPrimaryButton, true, index, x, y);
      if (body_drags && IsShown(e, index)) StartDrag(e, index, gx, gy);
    }
  }
  if (e.stopping || !IsShown(e, index)) return;
  PollButton(e, kSecondaryButton, index, x, y);
  if (e.stopping || !IsShown(e, index)) return;
  PollButton(e, kMiddleButton, index, x, y);
  if (e.stopping || !IsShown(e, index) || ev.kind != InputKind::MouseMove) return;
  PointerMoved(e, index, x, y);
  // A window dragged by its body takes the pointer as its frame: moving over it forgets a press.
  if (body_drags) in.tracking[kPrimaryButton] = kTrackingNone;
}

// The quarter rule against the main window's picture: at least a quarter of the window, less
// 8 pixels, stays on it.
void KeepOnPicture(const Engine& e, int index, int* x, int* y) {
  const Picture& p = e.graphics.picture;
  const Surface& s = *e.graphics.windows[index].surface;
  *x = static_cast<int>(std::clamp<int64_t>(*x, -8 - 3 * int64_t(s.width) / 4, int64_t(p.width) - s.width / 4 - 8));
  *y = static_cast<int>(std::clamp<int64_t>(*y, -8 - 3 * int64_t(s.height) / 4, int64_t(p.height) - s.height / 4 - 8));
}

// The window's move message: a window without drag margins that moved further than the drag
// tolerance since its press gives no release for that press.
void SubWindowMoved(Engine& e, int index) {
  const WindowRecord& w = e.graphics.windows[index];
  const MainWindowState& mw = e.host.window;
  if (w.drag_left != -1) return;
  int x, y;
  ClientOrigin(e, index, &x, &y);
  const bool far = std::abs(int64_t(x) - mw.press_origin_x) > mw.drag_tolerance_x ||
                   std::abs(int64_t(y) - mw.press_origin_y) > mw.drag_tolerance_y;
  if (far && e.input.tracking[kPrimaryButton] == index) e.input.tracking[kPrimaryButton] = kTrackingNone;
}

// While a window is dragged, pointer moves move it. The drag ends when the primary button is
// up; that event then goes to the window under the pointer.
bool DragStep(Engine& e, const InputEvent& ev, int gx, int gy) {
  SubWindowDrag& d = e.host.window.drag;
  if (d.window < 0) return false;
  if (!IsShown(e, d.window) || !ButtonIsDown(e, kPrimaryButton)) {
    d.window = -1;
    return false;
  }
  if (ev.kind != InputKind::MouseMove) return false;
  int x = static_cast<int>(std::clamp<int64_t>(int64_t(d.origin_x) + gx - d.start_x, INT32_MIN, INT32_MAX));
  int y = static_cast<int>(std::clamp<int64_t>(int64_t(d.origin_y) + gy - d.start_y, INT32_MIN, INT32_MAX));
  KeepOnPicture(e, d.window, &x, &y);
  MoveSubWindow(e, d.window, x, y);
  SubWindowMoved(e, d.window);
  return true;
}

}  // namespace

int WindowUnderPoint(const Engine& e, int x, int y) {
  if (!InsidePicture(e, x, y)) return 0;
  const GraphicsState& g = e.graphics;
  for (auto it = g.stacking.rbegin(); it != g.stacking.rend(); ++it) {
    const WindowRecord& w = g.windows[*it];
    if (!w.surface) continue;
    const int64_t lx = int64_t(x) - w.client_x, ly = int64_t(y) - w.client_y;
    if (lx >= 0 && ly >= 0 && lx < w.surface->width && ly < w.surface->height) return *it;
  }
  return 0;
}

bool InDragMargins(const WindowRecord& w, int x, int y) {
  int64_t left = w.drag_left, right = w.drag_right, top = w.drag_top, bottom = w.drag_bottom;
  if (left + right > w.width / 2) left = right = w.width / 4;
  if (top + bottom > w.height / 2) top = bottom = w.height / 4;
  return x < left || x > w.width - right || y < top || y > w.height - bottom;
}

void RoutePointer(Engine& e, const InputEvent& ev) {
  InputState& in = e.input;
  in.cursor_x = ev.x;
  in.cursor_y = ev.y;
  if (ev.kind != InputKind::MouseMove) SetButtonDown(e, ButtonOf(e, ev.button), ev.kind == InputKind::ButtonDown);
  const int gx = ClientToGame(ev.x, e.graphics.scale_x.percent);
  const int gy = ClientToGame(ev.y, e.graphics.scale_y.percent);
  if (DragStep(e, ev, gx, gy)) return;
  const int index = WindowUnderPoint(e, gx, gy);
  if (index == 0) {
    MainWindowPointer(e, gx, gy, ev);
    return;
  }
  const WindowRecord& w = e.graphics.windows[index];
  SubWindowPointer(e, index, gx - w.client_x, gy - w.client_y, gx, gy, ev);
}

void MainWindowPointerMoved(Engine& e, int client_x, int client_y) {
  if (e.input.input_enabled != 1) return;
  const int gx = ClientToGame(client_x, e.graphics.scale_x.percent);
  const int gy = ClientToGame(client_y, e.graphics.scale_y.percent);
  if (InsidePicture(e, gx, gy)) PointerMoved(e, 0, gx, gy);
}

}  // namespace qelta
