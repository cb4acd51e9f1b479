// Window table opcodes: creation, deletion, depth, record fields, placement, drag margins,
// scale query, existence, surface exchange and type change.
#include <string>

#include "graphics/messages.h"
#include "graphics/present.h"
#include "graphics/window_table.h"
#include "engine/error.h"
#include "script/opcode_families.h"
#include "script/operands.h"
#include "script/registers.h"
#include "graphics/graphics_state.h"

namespace qelta {
namespace {

// The shared way out when a window can't be made: shows the message, stops the engine and hands
// back -1 as the opcode's result.
int FailCreate(Engine& e) {
  ReportGraphicsError(e, "初期化に失敗しました(create_window)", BoxIcon::Warning);
  StopEngine(e);
  return -1;
}

// Both creation opcodes end here. The new window gets an 8-bit surface; a script that wants 24
// bits changes the depth afterwards. kStylePopup is added whatever style the script passes.
int CreateCommon(Engine& e, int32_t index, int32_t type, int32_t zorder, int32_t x, int32_t y, int32_t width,
                 int32_t height, int32_t style, int32_t ex_style) {
  WindowRecord& w = WindowAt(e, index);
  // Freed before the record is overwritten, because FreeWindow repaints the old area from the old
  // type, position and surface. It also clears the handle of a window other than 0, which lets
  // PlaceWindow take the new x and y.
  if (w.Exists()) FreeWindow(e, index);
  w.type = type;
  w.width = width;
  w.height = height;
  w.style = style | kStylePopup;
  w.ex_style = ex_style;
  // PlaceWindow goes first: it sets the handle that IsShown needs, so CreateDIB can stack and
  // present the new surface straight away.
  if (!PlaceWindow(e, index, zorder, x, y) || !CreateDIB(e, index, 8)) return FailCreate(e);
  OrderSubWindows(e);
  return 0;
}

int CreateWindowOp(Engine& e) {
  SkipHeader(e);
  int32_t v[8];
  // Read one by one into v, since C++ leaves the order of evaluating call arguments open and the
  // operands must be taken in script order. The z-order is fixed at 0.
  for (int32_t& x : v) x = ValueOperand(e);
  return CreateCommon(e, v[0], v[1], 0, v[2], v[3], v[4], v[5], v[6], v[7]);
}

int CreateWindowZ(Engine& e) {
  SkipHeader(e);
  int32_t v[9];
  for (int32_t& x : v) x = ValueOperand(e);
  // Here v[2] is the z-order, so position, size and styles sit one place later than in
  // CreateWindowOp.
  return CreateCommon(e, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]);
}

int DeleteWindow(Engine& e) {
  SkipHeader(e);
  const int32_t index = ValueOperand(e);
  // Deleting a window that doesn't exist does nothing. Size, type and style stay in the record
  // after a deletion.
  if (WindowAt(e, index).Exists()) FreeWindow(e, index);
  return 0;
}

int SetWindowColor(Engine& e) {
  SkipHeader(e);
  const int32_t index = ValueOperand(e);
  const int32_t bits = ValueOperand(e);
  WindowAt(e, index);
  // The old pixels are lost, and CreateDIB also resets the text area, indent and drag margins. A
  // depth other than 8 or 24 is refused there, and cancelling its box stops the engine.
  return CreateDIB(e, index, bits) ? 0 : FailCreate(e);
}

int GetWindowColor(Engine& e) {
  SkipHeader(e);
  const int32_t r = RegisterOperand(e);
  const int32_t index = ValueOperand(e);
  Reg(e, r) = WindowAt(e, index).color;
  return 0;
}

// The fields scripts reach by number. The handle fields (35 to 37) are read-only: a script
// that wrote them could otherwise point the drawing anywhere.
int32_t* NumberedField(WindowRecord& w, int32_t number) {
  // The numbers are what scripts pass, so a field must keep its number. 38 is left out because
  // indent_char is set through a 16-bit cast and can't be handed out as an int32_t pointer; both
  // callers handle it before coming here. Unknown numbers give nullptr.
  switch (number) {
    case 0: return &w.outer_width;
    case 1: return &w.outer_height;
    case 2: return &w.width;
    case 3: return &w.height;
    case 4: return &w.dib_width;
    case 5: return &w.dib_height;
    case 6: return &w.scaled_outer_width;
    case 7: return &w.scaled_outer_height;
    case 8: return &w.scaled_width;
    case 9: return &w.scaled_height;
    case 10: return &w.type;
    case 11: return &w.cursor_x;
    case 12: return &w.cursor_y;
    case 13: return &w.area_left;
    case 14: return &w.area_top;
    case 15: return &w.area_width;
    case 16: return &w.area_height;
    case 17: return &w.tab_step;
    case 18: return &w.indent;
    case 19: return &w.margin_reserve;
    case 20: return &w.clear_mode;
    case 21: return &w.clear_color;
    case 22: return &w.clear_window;
    case 23: return &w.clear_x;
    case 24: return &w.clear_y;
    case 25: return &w.clear_key;
    case 26: return &w.palette_held;
    case 27: return &w.movable;
    case 28: return &w.drag_left;
    case 29: return &w.drag_top;
    case 30: return &w.drag_right;
    case 31: return &w.drag_bottom;
    case 32: return &w.zorder;
    case 33: return &w.ex_style;
    case 34: return &w.style;
    case 35: return &w.hwnd;
    case 36: return &w.bitmap;
    case 37: return &w.bits;
    case 39: return &w.color;
    case 40: return &w.stride;
    case 41: return &w.rows;
    default: return nullptr;
  }
}

int GetWindowValue(Engine& e) {
  SkipHeader(e);
  const int32_t r = RegisterOperand(e);
  const int32_t index = ValueOperand(e);
  const int32_t number = ValueOperand(e);
  WindowRecord& w = WindowAt(e, index);
  if (number == 38) {
    Reg(e, r) = w.indent_char;
  } else if (const int32_t* field = NumberedField(w, number)) {
    // An unknown number leaves the register as it was.
    Reg(e, r) = *field;
  }
  return 0;
}

int SetWindowValue(Engine& e) {
  SkipHeader(e);
  const int32_t index = ValueOperand(e);
  const int32_t number = ValueOperand(e);
  const int32_t value = ValueOperand(e);
  WindowRecord& w = WindowAt(e, index);
  if (number == 38) {
    // Keeps the low 16 bits: 65537 is stored as 1.
    w.indent_char = static_cast<uint16_t>(value);
  } else if (number < 35 || number > 37) {
    // Only the number is stored. Writing the width, for example, neither remakes the surface nor
    // recomputes the outer sizes; the next CreateDIB uses it.
    if (int32_t* field = NumberedField(w, number)) *field = value;
  }
  return 0;
}

int GetWindowRect(Engine& e) {
  SkipHeader(e);
  ValueOperand(e);  // screen and client coordinates coincide: the main window's client origin is the origin
  const int32_t index = ValueOperand(e);
  // Declarators are evaluated left to right, so the four registers are read in operand order.
  const int32_t rx = RegisterOperand(e), ry = RegisterOperand(e), rw = RegisterOperand(e), rh = RegisterOperand(e);
  WindowRecord& w = WindowAt(e, index);
  int x, y;
  // Gives 0, 0 for window 0 and for a window without its own place on screen. The size comes from
  // the record, not from the surface.
  ClientOrigin(e, index, &x, &y);
  Reg(e, rx) = x;
  Reg(e, ry) = y;
  Reg(e, rw) = w.width;
  Reg(e, rh) = w.height;
  return 0;
}

int MoveWindow(Engine& e) {
  SkipHeader(e);
  // Not used, but it must be read so that the next read gets the window index.
  ValueOperand(e);
  const int32_t index = ValueOperand(e);
  const int32_t x = ValueOperand(e), y = ValueOperand(e);
  MoveSubWindow(e, index, x, y);
  return 0;
}

int SetWindowMovable(Engine& e) {
  SkipHeader(e);
  const int32_t index = ValueOperand(e);
  const int32_t value = ValueOperand(e);
  // Must come after creation or a depth change, as CreateDIB sets movable back to 1.
  WindowAt(e, index).movable = value;
  return 0;
}

// The order is left, top, right, bottom for both margin opcodes. CreateDIB overwrites these
// values.
void SetMargins(WindowRecord& w, const int32_t m[4]) {
  w.drag_left = m[0];
  w.drag_top = m[1];
  w.drag_right = m[2];
  w.drag_bottom = m[3];
}

int SetDragMargins(Engine& e) {
  SkipHeader(e);
  const int32_t index = ValueOperand(e);
  int32_t m[4];
  for (int32_t& x : m) x = ValueOperand(e);
  SetMargins(WindowAt(e, index), m);
  return 0;
}

int SetDragMarginsAll(Engine& e) {
  SkipHeader(e);
  int32_t m[4];
  for (int32_t& x : m) x = ValueOperand(e);
  // Covers every record, window 0 and windows without a surface included. A window created later
  // starts from CreateDIB's margins instead.
  for (WindowRecord& w : e.graphics.windows) SetMargins(w, m);
  return 0;
}

int GetWindowScale(Engine& e) {
  SkipHeader(e);
  const int32_t rx = RegisterOperand(e), ry = RegisterOperand(e);
  Reg(e, rx) = e.graphics.scale_x.percent;
  Reg(e, ry) = e.graphics.scale_y.percent;
  return 0;
}

int WindowExists(Engine& e) {
  SkipHeader(e);
  const int32_t r = RegisterOperand(e);
  const int32_t index = ValueOperand(e);
  Reg(e, r) = WindowAt(e, index).Exists() ? 1 : 0;
  return 0;
}

int SwapSurfaces(Engine& e) {
  SkipHeader(e);
  const int32_t a = ValueOperand(e), b = ValueOperand(e);
  ExchangeSurfaces(e, a, b);
  return 0;
}

// Changes a window between off-screen (type 0) and on-screen by moving it to the scratch window
// and back, since ChangeWindow needs two different records. A type that already fits, a missing
// window and the scratch window itself are left alone.
int ChangeWindowOp(Engine& e) {
  SkipHeader(e);
  const int32_t index = ValueOperand(e);
  const int32_t type = ValueOperand(e);
  WindowRecord& w = WindowAt(e, index);
  if (!w.Exists() || index == kScratchWindow) return 0;
  if (type != 0) {
    if (w.type != 0) return 0;
    if (WindowAt(e, kScratchWindow).Exists()) FreeWindow(e, kScratchWindow);
    // An off-screen window keeps its position in pos_x and pos_y, where PlaceWindow stored it.
    const int32_t x = w.pos_x, y = w.pos_y;
    if (!ChangeWindow(e, kScratchWindow, index, x, y, 0)) return -1;
    // Each nonzero type ends up as 1: asking for 5 gives 1. The first call has freed this window,
    // so PlaceWindow gives it the saved position (window 0 excepted).
    return ChangeWindow(e, index, kScratchWindow, x, y, 1) ? 0 : -1;
  }
  if (w.type == 0) return 0;
  if (WindowAt(e, kScratchWindow).Exists()) FreeWindow(e, kScratchWindow);
  int x, y;
  // Must be read before the first ChangeWindow, which clears the handle; after that ClientOrigin
  // would answer 0, 0.
  ClientOrigin(e, index, &x, &y);
  if (!ChangeWindow(e, kScratchWindow, index, x, y, 0)) return -1;
  return ChangeWindow(e, index, kScratchWindow, x, y, 0) ? 0 : -1;
}

// The letters follow each handler's reads in order, V for ValueOperand and R for RegisterOperand,
// so the two must change together. RVV for _get_window_value is register, window, field number.
constexpr OpcodeInfo kOps[] = {
    {2, -1, "create_window", "VVVVVVVV", CreateWindowOp},
    {3, -1, "_delete_window", "V", DeleteWindow},
    {24, -1, "_get_window_rect", "VVRRRR", GetWindowRect},
    {52, -1, "_window_exists", "RV", WindowExists},
    {112, -1, "_set_drag_margins_all", "VVVV", SetDragMarginsAll},
    {115, -1, "_move_window", "VVVV", MoveWindow},
    {116, -1, "_set_window_movable", "VV", SetWindowMovable},
    {117, -1, "_get_window_scale", "RR", GetWindowScale},
    {151, -1, "_swap_surfaces", "VV", SwapSurfaces},
    {153, -1, "_set_drag_margins", "VVVVV", SetDragMargins},
    {157, -1, "_get_window_value", "RVV", GetWindowValue},
    {158, -1, "_set_window_value", "VVV", SetWindowValue},
    {160, -1, "_create_window_z", "VVVVVVVVV", CreateWindowZ},
    {164, -1, "_set_window_color", "VV", SetWindowColor},
    {165, -1, "_get_window_color", "RV", GetWindowColor},
    {177, -1, "change_window", "VV", ChangeWindowOp},
};

}  // namespace

std::span<const OpcodeInfo> WindowOps() { return kOps; }

}  // namespace qelta
