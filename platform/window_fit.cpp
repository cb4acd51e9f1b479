/*
 * Subtracts the frame from the usable area, shrinks the client size into the room left, then
 * clamps or centres the position there.
 */
#include "platform/window_fit.h"

#include <algorithm>
#include <cstdint>

namespace qelta {

WindowPlacement PlaceWindow(int width, int height, const Rect& usable, const WindowFrame& frame,
                            std::optional<Point> at) {
  WindowPlacement p;
  p.width = std::max(1, width);
  p.height = std::max(1, height);
  const int room_w = usable.Width() - frame.left - frame.right;
  const int room_h = usable.Height() - frame.top - frame.bottom;
  if (room_w <= 0 || room_h <= 0) {
    p.x = at ? at->x : usable.left + usable.Width() / 2 - p.width / 2;
    p.y = at ? at->y : usable.top + usable.Height() / 2 - p.height / 2;
    return p;
  }
  if (p.width > room_w || p.height > room_h) {
    // The same factor on both axes, set by the tighter one.
    if (int64_t(p.width) * room_h >= int64_t(p.height) * room_w) {
      // The height comes first because it needs the unreduced width. Wanting 1600x900 in a room of
      // 1200x800 gives 900 * 1200 / 1600 = 675, so 1200x675.
      p.height = static_cast<int>(std::max<int64_t>(1, int64_t(p.height) * room_w / p.width));
      p.width = room_w;
    } else {
      p.width = static_cast<int>(std::max<int64_t>(1, int64_t(p.width) * room_h / p.height));
      p.height = room_h;
    }
    p.reduced = true;
  }
  // The size now fits the room, so max_x - min_x = room_w - p.width is never negative, as
  // std::clamp requires.
  const int min_x = usable.left + frame.left, max_x = usable.right - frame.right - p.width;
  const int min_y = usable.top + frame.top, max_y = usable.bottom - frame.bottom - p.height;
  p.x = at ? std::clamp(at->x, min_x, max_x) : min_x + (max_x - min_x) / 2;
  p.y = at ? std::clamp(at->y, min_y, max_y) : min_y + (max_y - min_y) / 2;
  return p;
}

}  // namespace qelta
