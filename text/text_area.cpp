/*
 * Keeps the text fields of a window's record: the area, the cursor and the indent. Setting, homing
 * and moving the area each rewrite the cursor together with the corner, and clearing only reads
 * the fields to fill or copy the rectangle. Each function asks again for the writing direction, so
 * an area must be set under the direction it is later used with.
 */
#include "text/text_area.h"

#include "graphics/blit.h"
#include "graphics/window_table.h"
#include "text/text_state.h"

namespace qelta {
namespace {

bool Vertical(const Engine& e) { return e.text.vertical != 0; }

// Record fields can be rewritten by scripts; a source window outside the table copies nothing.
bool ValidWindow(int32_t index) { return index >= 0 && index < kWindowCount; }

}  // namespace

void SetTextArea(Engine& e, int window, int32_t x, int32_t y, int32_t w, int32_t h) {
  WindowRecord& r = WindowAt(e, window);
  // Vertical writing starts at the right: x 100 with w 200 stores 300. The sum is made in 64 bits
  // because signed 32-bit overflow is undefined.
  r.area_left = Vertical(e) ? static_cast<int32_t>(int64_t(x) + w) : x;
  r.cursor_x = r.area_left;
  r.area_top = y;
  r.cursor_y = y;
  r.area_width = w;
  r.area_height = h;
  r.indent = Vertical(e) ? y : x;
}

void HomeTextArea(Engine& e, int window) {
  WindowRecord& r = WindowAt(e, window);
  r.indent = Vertical(e) ? r.area_top : r.area_left;
  r.cursor_x = r.area_left;
  r.cursor_y = r.area_top;
}

void IndentHomeTextArea(Engine& e, int window) {
  WindowRecord& r = WindowAt(e, window);
  if (Vertical(e)) {
    r.cursor_x = r.area_left;
    r.cursor_y = r.indent;
  } else {
    r.cursor_x = r.indent;
    r.cursor_y = r.area_top;
  }
}

void ClearTextArea(Engine& e, int window) {
  WindowRecord& r = WindowAt(e, window);
  // Undoes the right-edge storage, since the blits take a left corner: 300 - 200 gives 100 again.
  const int x = Vertical(e) ? static_cast<int>(int64_t(r.area_left) - r.area_width) : r.area_left;
  const At area{window, x, r.area_top};
  if (r.clear_mode == 0) {
    Cls(e, 0, r.clear_color, false, area, r.area_width, r.area_height, true);
  } else if (r.clear_mode == 1 && ValidWindow(r.clear_window)) {
    Copy(e, 0, r.clear_key, false, At{r.clear_window, r.clear_x, r.clear_y}, r.area_width, r.area_height, area,
         true);
  }
}

void MoveTextArea(Engine& e, int window, int32_t x, int32_t y) {
  WindowRecord& r = WindowAt(e, window);
  // The cursor keeps its distance from the corner, so both cursor lines must run before area_left
  // and area_top take their new values. The indent keeps no such distance and goes to the new
  // corner.
  r.cursor_y = static_cast<int32_t>(int64_t(r.cursor_y) + y - r.area_top);
  const int32_t left = Vertical(e) ? static_cast<int32_t>(int64_t(x) + r.area_width) : x;
  r.cursor_x = static_cast<int32_t>(int64_t(r.cursor_x) + left - r.area_left);
  r.area_left = left;
  r.indent = Vertical(e) ? y : x;
  r.area_top = y;
}

}  // namespace qelta
