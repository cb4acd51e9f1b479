// Main window, scaling and OS window utilities (ops 60, 90, 91, 96, 104, 105, 111, 114, 159;
// the scale itself is set by ops 92 and 113 of the window table).
#include <string>

#include "graphics/present.h"
#include "graphics/window_table.h"
#include "host/system_metrics.h"
#include "script/opcode_families.h"
#include "script/operands.h"
#include "script/registers.h"
#include "script/text_substitution.h"
#include "host/host_state.h"
#include "graphics/graphics_state.h"
#include "base/ascii.h"
#include "base/sjis.h"

namespace qelta {
namespace {

constexpr char kSubWindowClass[] = "QELTA_SubWin";

// Class names compare without regard to ASCII case; double-byte characters compare whole.
bool SameClassName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (SjisCharLength(a, i) == 2) {
      if (a[i] != b[i] || a[i + 1] != b[i + 1]) return false;
      ++i;
      continue;
    }
    if (Lower(a[i]) != Lower(b[i])) return false;
  }
  return true;
}

bool Matches(const std::string& wanted_class, const std::string& wanted_title, const std::string& cls,
             const std::string& title) {
  return (wanted_class.empty() || SameClassName(wanted_class, cls)) && (wanted_title.empty() || wanted_title == title);
}

int SetDragTolerance(Engine& e) {
  SkipHeader(e);
  const int32_t dx = ValueOperand(e), dy = ValueOperand(e);
  e.host.window.drag_tolerance_x = dx;
  e.host.window.drag_tolerance_y = dy;
  return 0;
}

// The top-level windows there are: the main window and the shown sub-windows.
int FindWindowOp(Engine& e) {
  SkipHeader(e);
  const int32_t r = RegisterOperand(e);
  const std::string cls = SubstituteText(e, StringOperand(e));
  const std::string title = SubstituteText(e, StringOperand(e));
  const std::string& caption = ConfigLine(e, 1);
  int32_t handle = 0;
  if (Matches(cls, title, e.host.class_name, caption)) {
    handle = kMainWindowHandle;
  } else {
    for (int i = 1; i < kWindowCount && !handle; ++i) {
      if (IsShown(e, i) && Matches(cls, title, kSubWindowClass, caption)) handle = e.graphics.windows[i].hwnd;
    }
  }
  Reg(e, r) = handle;
  return 0;
}

// Show commands that leave a window invisible: hide and the minimising ones.
bool HidesWindow(int32_t command) {
  return command == 0 || command == 2 || command == 6 || command == 7 || command == 11;
}

// A sub-window is hidden or shown in the composited picture; the main window stays shown.
int ShowWindowOp(Engine& e) {
  SkipHeader(e);
  const int32_t index = ValueOperand(e);
  const int32_t command = ValueOperand(e);
  WindowRecord& w = WindowAt(e, index);
  if (index == 0 || !IsShown(e, index)) return 0;
  const bool hidden = HidesWindow(command);
  if (w.hidden == hidden) return 0;
  w.hidden = hidden;
  OrderSubWindows(e);
  int x, y;
  ClientOrigin(e, index, &x, &y);
  PresentPictureArea(e, Rect{x, y, x + w.surface->width, y + w.surface->height});
  return 0;
}

int GetDesktopSize(Engine& e) {
  SkipHeader(e);
  const int32_t rw = RegisterOperand(e), rh = RegisterOperand(e);
  int width, height;
  e.platform.display->DesktopSize(&width, &height);
  Reg(e, rw) = width;
  Reg(e, rh) = height;
  return 0;
}

// The main window's client origin is the origin of the scripts' screen coordinates.
int ClientToScreen(Engine& e) {
  SkipHeader(e);
  const int32_t rx = RegisterOperand(e), ry = RegisterOperand(e);
  const int32_t x = ValueOperand(e), y = ValueOperand(e);
  Reg(e, rx) = x;
  Reg(e, ry) = y;
  return 0;
}

int ScreenToClient(Engine& e) { return ClientToScreen(e); }

// Activating a sub-window hands the activation to the main window, which has it already.
int ActivateWindow(Engine& e) {
  SkipHeader(e);
  WindowAt(e, ValueOperand(e));
  return 0;
}

int GetSystemMetric(Engine& e) {
  SkipHeader(e);
  const int32_t r = RegisterOperand(e);
  Reg(e, r) = SystemMetric(e, ValueOperand(e));
  return 0;
}

int GetFullscreen(Engine& e) {
  SkipHeader(e);
  const int32_t r = RegisterOperand(e);
  const int32_t kind = ValueOperand(e);
  if (kind == 0) Reg(e, r) = e.host.window.fullscreen || e.platform.display->Fullscreen() ? 1 : 0;
  return 0;
}

constexpr OpcodeInfo kOps[] = {
    {60, -1, "_set_drag_tolerance", "VV", SetDragTolerance},
    {90, -1, "_find_window", "RSS", FindWindowOp},
    {91, -1, "_show_window", "VV", ShowWindowOp},
    {96, -1, "_get_desktop_size", "RR", GetDesktopSize},
    {104, -1, "_client_to_screen", "RRVV", ClientToScreen},
    {105, -1, "_screen_to_client", "RRVV", ScreenToClient},
    {111, -1, "_activate_window", "V", ActivateWindow},
    {114, -1, "_get_system_metric", "RV", GetSystemMetric},
    {159, -1, "_get_fullscreen", "RV", GetFullscreen},
};

}  // namespace

std::span<const OpcodeInfo> MainWindowOps() { return kOps; }

}  // namespace qelta
