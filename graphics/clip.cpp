#include "graphics/clip.h"

#include <algorithm>
#include <cstdint>

namespace qelta {

bool ClipTogether(std::initializer_list<Placed*> places, int* w, int* h) {
  // Offsets u in [u0, u1) of the common rectangle that lie inside every surface.
  int64_t u0 = 0, u1 = *w, v0 = 0, v1 = *h;
  for (const Placed* p : places) {
    u0 = std::max<int64_t>(u0, -int64_t(p->x));
    v0 = std::max<int64_t>(v0, -int64_t(p->y));
    u1 = std::min<int64_t>(u1, int64_t(p->surface->width) - p->x);
    v1 = std::min<int64_t>(v1, int64_t(p->surface->height) - p->y);
  }
  if (u1 <= u0 || v1 <= v0) {
    *w = *h = 0;
    return false;
  }
  for (Placed* p : places) {
    p->x = static_cast<int>(p->x + u0);
    p->y = static_cast<int>(p->y + v0);
  }
  *w = static_cast<int>(u1 - u0);
  *h = static_cast<int>(v1 - v0);
  return true;
}

}  // namespace qelta
