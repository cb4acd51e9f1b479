/*
 * Keeps the window records, their pixel surfaces and the drawing order of the shown windows.
 * ResetWindowTable gives window 0 its size, and AttachMainWindow then uses it for the frame sizes
 * and the composed picture. A window is made by setting type, size and style in its record, then
 * calling PlaceWindow for its handle and CreateDIB for its pixels. It counts as shown once type,
 * handle and surface are all there, so functions that change one of these rebuild the stacking
 * list.
 */
#include "graphics/window_table.h"

#include <algorithm>
#include <new>
#include <numeric>
#include <string>

#include "graphics/messages.h"
#include "graphics/palette.h"
#include "graphics/present.h"
#include "host/config.h"
#include "engine/error.h"
#include "engine/script_fault.h"
#include "graphics/graphics_state.h"

namespace qelta {
namespace {

// Classic non-client metrics (pixels).
constexpr int kSizingFrame = 4, kDialogFrame = 3, kBorder = 1, kCaption = 19;
constexpr int32_t kThickFrame = 0x00040000, kDlgFrame = 0x00400000, kBorderBit = 0x00800000;
constexpr int32_t kCaptionBits = 0x00C00000, kSysMenu = 0x00080000, kExModalFrame = 0x00000001;

// Positions beyond this are far off any screen; keeping them small keeps the sums in range.
constexpr int32_t kMaxPosition = 1 << 20;

int32_t ClampPosition(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, -kMaxPosition, kMaxPosition)); }

int32_t ScaledSize(int32_t size, int32_t percent) {
  // The product is taken in 64 bits and the division drops the fraction: 101 at 150 percent gives
  // 151.
  const int64_t v = int64_t(size) * percent / 100;
  return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// Only the client area scales; the frame keeps its size. A 640 x 480 window with just a sizing
// frame is 648 x 488 outside, and 1288 x 968 at 200 percent.
void ComputeScaledSizes(Engine& e, WindowRecord& w) {
  const GraphicsState& g = e.graphics;
  w.scaled_width = ScaledSize(w.width, g.scale_x.percent);
  w.scaled_height = ScaledSize(w.height, g.scale_y.percent);
  const int64_t side = SideFrame(w.style, w.ex_style), bottom = BottomFrame(w.style, w.ex_style);
  const int64_t top = TopOffset(w.style, w.ex_style, g.menu_bar_height);
  auto clamp32 = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
  w.outer_width = clamp32(2 * side + w.width);
  w.outer_height = clamp32(int64_t(w.height) + bottom + top);
  w.scaled_outer_width = clamp32(int64_t(w.outer_width) + w.scaled_width - w.width);
  w.scaled_outer_height = clamp32(bottom + top + w.scaled_height);
}

// The size is the surface's, so a window without one gives an empty rectangle. Callers that
// repaint an old area must call this before they drop the surface or move the window.
Rect ClientRect(const Engine& e, int index) {
  const WindowRecord& w = e.graphics.windows[index];
  int x = 0, y = 0;
  ClientOrigin(e, index, &x, &y);
  const int width = w.surface ? w.surface->width : 0, height = w.surface ? w.surface->height : 0;
  return Rect{x, y, x + width, y + height};
}

// Mode 0 is 1:1, mode 1 a whole multiple with its factor, mode 2 the rest. The period is the
// smallest number of source pixels that scales to a whole number: 150 percent gives 100 / 50 = 2
// (2 pixels become 3), 125 gives 4.
void DeriveAxis(ScaleAxis& a, int32_t percent) {
  a.percent = percent;
  a.factor = 1;
  a.period = 1;
  if (percent == 100) {
    a.mode = 0;
  } else if (percent % 100 == 0) {
    a.mode = 1;
    a.factor = percent / 100;
  } else {
    a.mode = 2;
    a.period = 100 / std::gcd(percent, 100);
  }
}

}  // namespace

// The range check for indexes that come from scripts. It runs before a record is touched, so a bad
// index changes nothing there.
WindowRecord& WindowAt(Engine& e, int64_t index) {
  if (index < 0 || index >= kWindowCount) {
    ThrowScriptFault("window index " + std::to_string(index) + " outside 0-" + std::to_string(kWindowCount - 1));
  }
  return e.graphics.windows[static_cast<size_t>(index)];
}

// The record keeps ownership. The pointer is null without a surface and dangles once CreateDIB or
// FreeWindow has run on the owner.
Surface* SurfaceOf(Engine& e, int64_t index) { return WindowAt(e, index).surface.get(); }

// Unlike WindowAt, answers false for a bad index. The hidden flag isn't looked at; OrderSubWindows
// tests it separately.
bool IsShown(const Engine& e, int index) {
  if (index < 0 || index >= kWindowCount) return false;
  const WindowRecord& w = e.graphics.windows[index];
  return w.surface && w.type != 0 && w.hwnd != 0;
}

// The index must already be in range. Window 0 and off-screen windows answer 0, 0.
void ClientOrigin(const Engine& e, int index, int* x, int* y) {
  const WindowRecord& w = e.graphics.windows[index];
  const bool own = index != 0 && w.type != 0 && w.hwnd != 0;
  *x = own ? w.client_x : 0;
  *y = own ? w.client_y : 0;
}

// The first match wins and widths don't add up: sizing frame and border together give 4, not 5.
int SideFrame(int32_t style, int32_t ex_style) {
  if (style & kThickFrame) return kSizingFrame;
  if ((style & kDlgFrame) || (ex_style & kExModalFrame)) return kDialogFrame;
  if (style & kBorderBit) return kBorder;
  return 0;
}

int BottomFrame(int32_t style, int32_t ex_style) { return SideFrame(style, ex_style); }

// A full caption, 0x00C00000, contains the dialog frame bit and so gives 3 + 19 = 22.
int TopOffset(int32_t style, int32_t ex_style, int menu_bar_height) {
  int top = BottomFrame(style, ex_style);
  if (style & kCaptionBits) top += kCaption;
  if (style & kSysMenu) top += menu_bar_height;
  return top;
}

void SetMenuBarHeight(Engine& e, int height) {
  GraphicsState& g = e.graphics;
  g.menu_bar_height = height;
  // Only window 0 is recomputed here; other windows pick up the height when PlaceWindow next runs
  // on them.
  ComputeScaledSizes(e, g.windows[0]);
}

void ResetWindowTable(Engine& e) {
  GraphicsState& g = e.graphics;
  for (WindowRecord& w : g.windows) {
    w.surface.reset();
    w.palette_held = 1;
    w.hwnd = w.bitmap = w.bits = 0;
  }
  g.stacking.clear();
  WindowRecord& w0 = g.windows[0];
  const int64_t width = ConfigNumber(ConfigLine(e, 2)), height = ConfigNumber(ConfigLine(e, 3));
  // A size of 0 passes here, but SurfaceSizeAllowed refuses it when CreateDIB runs.
  w0.width = static_cast<int32_t>(std::clamp<int64_t>(width, 0, kMaxSurfaceSide));
  w0.height = static_cast<int32_t>(std::clamp<int64_t>(height, 0, kMaxSurfaceSide));
  // Type 1 makes window 0 an on-screen window; with type 0 IsShown would stay false.
  w0.type = 1;
}

void AttachMainWindow(Engine& e) {
  GraphicsState& g = e.graphics;
  WindowRecord& w0 = g.windows[0];
  w0.style = kMainWindowStyle;
  w0.ex_style = 0;
  w0.zorder = 0;
  ComputeScaledSizes(e, w0);
  w0.hwnd = kMainWindowHandle;
  g.picture.width = w0.width;
  g.picture.height = w0.height;
  // One cleared element per unscaled pixel. The clamp in ResetWindowTable keeps the width and
  // height from being negative or huge.
  g.picture.pixels.assign(static_cast<size_t>(w0.width) * w0.height, 0);
}

// Drops pixels and handles without repainting; sizes, types and styles stay in the records.
void ReleaseWindows(Engine& e) {
  for (WindowRecord& w : e.graphics.windows) {
    w.surface.reset();
    w.hwnd = w.bitmap = w.bits = 0;
  }
  e.graphics.stacking.clear();
}

// Gives the window a new black surface in the size its record holds. The old surface goes first,
// so after a 0 result the window has none.
int CreateDIB(Engine& e, int index, int bits) {
  WindowRecord& w = WindowAt(e, index);
  w.surface.reset();
  w.bitmap = w.bits = 0;
  w.color = bits;
  w.area_width = w.width;
  // The width is capped before rounding so that the + 7 in DibWidth can't overflow. A width of 13
  // gives 16, and at 24 bits a stride of 48.
  w.dib_width = w.width > 0 ? DibWidth(std::min(w.width, kMaxSurfaceSide + 8)) : 0;
  w.stride = static_cast<int32_t>(std::clamp<int64_t>(int64_t(bits / 8) * w.dib_width, INT32_MIN, INT32_MAX));
  // The text area, indent and drag settings start over with each surface, so a caller that wants
  // to keep them must copy them in afterwards, as ChangeWindow does.
  w.cursor_x = w.cursor_y = w.area_left = w.area_top = 0;
  w.area_height = w.height;
  w.tab_step = w.indent = w.margin_reserve = 0;
  w.indent_char = 0;
  w.dib_height = w.rows = w.height;
  w.clear_mode = w.clear_color = 0;
  w.movable = 1;
  const int32_t margin = index == 0 ? 0 : -1;
  w.drag_left = w.drag_top = w.drag_right = w.drag_bottom = margin;

  std::unique_ptr<Surface> surface;
  for (;;) {
    if (SurfaceSizeAllowed(w.width, w.height, bits)) {
      try {
        surface = std::make_unique<Surface>();
        surface->pixels.assign(static_cast<size_t>(DibWidth(w.width)) * (bits / 8) * w.height, 0);
        break;
      } catch (const std::bad_alloc&) {
        // If the pixel allocation failed, the empty Surface is dropped before the box asks about a
        // retry.
        surface.reset();
      }
    }
    if (ReportGraphicsError(e, "画面が確保できません(CreateDIB)", BoxIcon::Warning, BoxButtons::RetryCancel) !=
        BoxAnswer::Retry) {
      return 0;
    }
  }
  surface->width = w.width;
  surface->height = w.height;
  surface->color = bits;
  surface->stride = DibWidth(w.width) * (bits / 8);
  for (int i = 0; i < 256; ++i) surface->colors[i] = e.graphics.palette.display[i] & 0xFFFFFF;
  surface->id = e.graphics.next_surface_id++;
  // Skips 0 when the counter wraps, because 0 in bitmap and bits stands for no surface.
  if (e.graphics.next_surface_id == 0) e.graphics.next_surface_id = 1;
  w.surface = std::move(surface);
  w.bitmap = w.bits = static_cast<int32_t>(w.surface->id);
  // A new shown surface takes its place in the stack and is black at once.
  if (IsShown(e, index)) {
    // Window 0 isn't in the stacking list, so it needs no reordering.
    if (index != 0) OrderSubWindows(e);
    PresentWindowRect(e, index, 0, 0, w.width, w.height);
  }
  return 1;
}

// The type must be set before the call, as it decides the path. An off-screen window only
// remembers its position and order and stays out of the stacking list.
int PlaceWindow(Engine& e, int index, int zorder, int x, int y) {
  WindowRecord& w = WindowAt(e, index);
  if (w.type == 0) {
    w.hwnd = kMainWindowHandle;
    w.zorder = zorder;
    w.pos_x = x;
    w.pos_y = y;
    return 1;
  }
  ComputeScaledSizes(e, w);
  if (index == 0) {
    // Window 0 is shown in the main window itself; it never gets a window of its own.
    w.hwnd = kMainWindowHandle;
    w.zorder = zorder;
    OrderSubWindows(e);
    return 1;
  }
  // The position is taken only when the window has no handle yet. An open window stays where it is
  // and just gets its new z-order; MoveSubWindow is what moves it.
  if (w.hwnd == 0) {
    w.client_x = ClampPosition(x);
    w.client_y = ClampPosition(y);
    w.hwnd = kSubWindowHandleBase + index;
    w.hidden = false;
  }
  w.zorder = zorder;
  OrderSubWindows(e);
  return 1;
}

void FreeWindow(Engine& e, int index) {
  WindowRecord& w = WindowAt(e, index);
  // This and the area are worked out first, because both depend on the handle and surface cleared
  // below.
  const bool had_own_window = index != 0 && w.type != 0 && w.hwnd != 0;
  const Rect area = ClientRect(e, index);
  w.surface.reset();
  w.bitmap = w.bits = 0;
  // Window 0 keeps the main window's handle, so a new surface is enough to show it again.
  w.hwnd = index == 0 ? kMainWindowHandle : 0;
  OrderSubWindows(e);
  // What lay under the destroyed OS window is painted again.
  if (had_own_window) PresentPictureArea(e, area);
}

void ExchangeSurfaces(Engine& e, int64_t a, int64_t b) {
  WindowRecord& wa = WindowAt(e, a);
  WindowRecord& wb = WindowAt(e, b);
  // Only the pixels and their two handles change places; size, depth, type and position stay with
  // each record. Both indexes were checked above, so a bad one swaps nothing.
  std::swap(wa.surface, wb.surface);
  std::swap(wa.bitmap, wb.bitmap);
  std::swap(wa.bits, wb.bits);
  // If just one of the two had a surface, which window is shown may have changed.
  OrderSubWindows(e);
}

void OrderSubWindows(Engine& e) {
  GraphicsState& g = e.graphics;
  ++g.restack_depth;
  g.stacking.clear();
  for (int i = 1; i < kWindowCount; ++i) {
    if (IsShown(e, i) && !g.windows[i].hidden) g.stacking.push_back(i);
  }
  // The list is filled in index order and the sort is stable, so equal z-orders stay in index
  // order: windows 1, 2, 3 with orders 5, 0, 5 give 2, 1, 3.
  std::stable_sort(g.stacking.begin(), g.stacking.end(),
                   [&](int a, int b) { return g.windows[a].zorder < g.windows[b].zorder; });
  --g.restack_depth;
}

// Moves a window into another record under a new type and frees the source. dest and src must
// differ, or CreateDIB would wipe the pixels before they are copied. On failure the engine stops
// and the source isn't freed.
int ChangeWindow(Engine& e, int dest, int src, int x, int y, int new_type) {
  WindowRecord& d = WindowAt(e, dest);
  WindowRecord& s = WindowAt(e, src);
  d.type = new_type;
  d.width = s.width;
  d.height = s.height;
  d.style = s.style;
  d.ex_style = s.ex_style;
  // A source without a surface counts as 8-bit.
  const int bits = s.surface && s.surface->color == 24 ? 24 : 8;
  if (!PlaceWindow(e, dest, s.zorder, x, y) || !CreateDIB(e, dest, bits)) {
    ReportGraphicsError(e, "初期化に失敗しました(change_window)", BoxIcon::Warning);
    StopEngine(e);
    return 0;
  }
  // Copied after CreateDIB, which has just reset most of these fields.
  d.cursor_x = s.cursor_x;
  d.cursor_y = s.cursor_y;
  d.area_left = s.area_left;
  d.area_top = s.area_top;
  d.area_width = s.area_width;
  d.area_height = s.area_height;
  d.tab_step = s.tab_step;
  d.indent = s.indent;
  d.margin_reserve = s.margin_reserve;
  d.clear_mode = s.clear_mode;
  d.clear_color = s.clear_color;
  d.clear_window = s.clear_window;
  d.clear_x = s.clear_x;
  d.clear_y = s.clear_y;
  d.clear_key = s.clear_key;
  d.indent_char = s.indent_char;
  d.drag_left = s.drag_left;
  d.drag_top = s.drag_top;
  d.drag_right = s.drag_right;
  d.drag_bottom = s.drag_bottom;
  if (s.surface && d.surface) {
    const int rows = std::min(s.surface->height, d.surface->height);
    // The sizes can differ, as scripts may alter the record's width or swap surfaces. An 8-bit
    // source 640 wide going into one 320 wide copies 320 bytes a row.
    const size_t bytes = std::min(s.surface->stride, d.surface->stride);
    for (int row = 0; row < rows; ++row) std::copy_n(s.surface->Row(row), bytes, d.surface->Row(row));
    // CreateDIB has already presented the window in black; this shows the copied pixels.
    if (IsShown(e, dest)) PresentWindowRect(e, dest, 0, 0, d.width, d.height);
  }
  // Comes last, since the pixels above are read from the source's surface.
  FreeWindow(e, src);
  return 1;
}

void MoveSubWindow(Engine& e, int index, int x, int y) {
  WindowRecord& w = WindowAt(e, index);
  if (index == 0 || w.type == 0 || w.hwnd == 0) return;  // the main window stays where it is
  const Rect before = ClientRect(e, index);
  // Kept within 1048576 either way, so adding a surface side in ClientRect can't overflow.
  w.client_x = ClampPosition(x);
  w.client_y = ClampPosition(y);
  // Both areas are repainted: the old one to uncover what lay beneath, the new one to show the
  // window there.
  PresentPictureArea(e, before);
  PresentPictureArea(e, ClientRect(e, index));
}

int SetWindowScale(Engine& e, int32_t percent_x, int32_t percent_y) {
  GraphicsState& g = e.graphics;
  if (percent_x < 100) return 0;
  g.scale_x.percent = percent_x;
  if (percent_y < 100) return 0;
  DeriveAxis(g.scale_x, percent_x);
  DeriveAxis(g.scale_y, percent_y);
  // ResizeWin0: every shown window takes the new scale.
  for (int i = 0; i < kWindowCount; ++i) {
    WindowRecord& w = g.windows[i];
    // Windows skipped here get the scale from ComputeScaledSizes when PlaceWindow puts them on
    // screen.
    if (!w.surface || w.type == 0 || w.hwnd == 0) continue;
    w.scaled_width = ScaledSize(w.width, percent_x);
    w.scaled_height = ScaledSize(w.height, percent_y);
    // Adds just the client area's growth, so the frame isn't scaled: 648 + 1280 - 640 = 1288 at
    // 200 percent, the same result as ComputeScaledSizes.
    w.scaled_outer_width = static_cast<int32_t>(std::clamp<int64_t>(int64_t(w.outer_width) + w.scaled_width - w.width, INT32_MIN, INT32_MAX));
    w.scaled_outer_height = static_cast<int32_t>(std::clamp<int64_t>(int64_t(w.outer_height) + w.scaled_height - w.height, INT32_MIN, INT32_MAX));
  }
  // The picture is composed at 1:1; the backend shows all of it at the scale.
  e.platform.display->SetScale(percent_x, percent_y);
  return 1;
}

}  // namespace qelta
