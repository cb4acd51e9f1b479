#include "graphics/present.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "graphics/window_table.h"
#include "graphics/graphics_state.h"

namespace qelta {
namespace {

Rect Intersect(const Rect& a, const Rect& b) {
  return Rect{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
              std::min(a.bottom, b.bottom)};
}

// Paints `area` of the picture: `base` placed with its pixel (0, 0) at (ox, oy), then the
// shown sub-windows from stacking position `above` upward. Pixels outside `base` are black
// when `clear` is set and kept otherwise.
void Paint(Engine& e, Rect area, const Surface* base, int ox, int oy, size_t above, bool clear) {
  GraphicsState& g = e.graphics;
  Picture& pic = g.picture;
  area = Intersect(area, Rect{0, 0, pic.width, pic.height});
  if (area.Empty()) return;
  const int w = area.Width();
  // Pixels the base layer covers are painted over anyway.
  const bool covered = base && ox <= area.left && oy <= area.top && area.right <= ox + base->width &&
                       area.bottom <= oy + base->height;
  if (clear && !covered) {
    for (int y = area.top; y < area.bottom; ++y) {
      std::fill_n(pic.pixels.begin() + static_cast<size_t>(y) * pic.width + area.left, w, 0u);
    }
  }
  auto layer = [&](const Surface& s, int lx, int ly) {
    const Rect r = Intersect(area, Rect{lx, ly, lx + s.width, ly + s.height});
    for (int y = r.top; y < r.bottom; ++y) {
      ConvertRow(s, y - ly, r.left - lx, r.Width(), pic.pixels.data() + static_cast<size_t>(y) * pic.width + r.left);
    }
  };
  if (base) layer(*base, ox, oy);
  for (size_t i = above; i < g.stacking.size(); ++i) {
    const int index = g.stacking[i];
    const WindowRecord& rec = g.windows[index];
    if (rec.surface) layer(*rec.surface, rec.client_x, rec.client_y);
  }
}

void Show(Engine& e, Rect area) {
  const Picture& pic = e.graphics.picture;
  area = Intersect(area, Rect{0, 0, pic.width, pic.height});
  if (!area.Empty()) e.platform.display->Present(pic, area);
}

}  // namespace

void ConvertRow(const Surface& s, int y, int x, int count, uint32_t* out) {
  const uint8_t* p = s.Row(y) + static_cast<size_t>(x) * s.BytesPerPixel();
  if (s.color == 8) {
    for (int i = 0; i < count; ++i) out[i] = s.colors[p[i]];
  } else {
    int i = 0;
    if constexpr (std::endian::native == std::endian::little) {
      // Four bytes at a time, the fourth (the next pixel's blue) masked off; the row's last pixel
      // is read byte by byte, as nothing may follow it.
      for (; i + 1 < count; ++i, p += 3) {
        uint32_t v;
        std::memcpy(&v, p, 4);
        out[i] = v & 0xFFFFFF;
      }
    }
    for (; i < count; ++i, p += 3) out[i] = uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
  }
}

void PresentPictureArea(Engine& e, Rect area) {
  Paint(e, area, e.graphics.windows[0].surface.get(), 0, 0, 0, true);
  Show(e, area);
}

void PresentAll(Engine& e) {
  PresentPictureArea(e, Rect{0, 0, e.graphics.picture.width, e.graphics.picture.height});
}

void PresentWindowRect(Engine& e, int index, int x, int y, int w, int h) {
  if (!IsShown(e, index)) return;
  const Surface& s = *e.graphics.windows[index].surface;
  const int64_t left = std::max<int64_t>(x, 0), top = std::max<int64_t>(y, 0);
  const int64_t right = std::min<int64_t>(int64_t(x) + w, s.width), bottom = std::min<int64_t>(int64_t(y) + h, s.height);
  if (right <= left || bottom <= top) return;
  int ox, oy;
  ClientOrigin(e, index, &ox, &oy);
  PresentPictureArea(e, Rect{int(ox + left), int(oy + top), int(ox + right), int(oy + bottom)});
}

void DrawOntoWindow(Engine& e, int target, const Surface& source, int sx, int sy, int w, int h, int x, int y) {
  GraphicsState& g = e.graphics;
  // The source rectangle, clipped to the source.
  int64_t l = std::max<int64_t>(sx, 0), t = std::max<int64_t>(sy, 0);
  int64_t r = std::min<int64_t>(int64_t(sx) + w, source.width), b = std::min<int64_t>(int64_t(sy) + h, source.height);
  if (r <= l || b <= t) return;
  int ox = 0, oy = 0;
  size_t above = 0;
  Rect client{0, 0, g.picture.width, g.picture.height};
  const bool own = target != 0 && IsShown(e, target);
  if (own) {
    if (g.windows[target].hidden) return;
    ClientOrigin(e, target, &ox, &oy);
    const Surface& ts = *g.windows[target].surface;
    client = Rect{ox, oy, ox + ts.width, oy + ts.height};
    auto it = std::find(g.stacking.begin(), g.stacking.end(), target);
    above = it == g.stacking.end() ? g.stacking.size() : size_t(it - g.stacking.begin()) + 1;
  }
  // Where the clipped source lands on the picture.
  const int64_t dl = int64_t(ox) + x + (l - sx), dt = int64_t(oy) + y + (t - sy);
  const int64_t kFar = 1 << 24;
  if (dl < -kFar || dl > kFar || dt < -kFar || dt > kFar) return;
  Rect area{int(dl), int(dt), int(dl + (r - l)), int(dt + (b - t))};
  area = Intersect(area, client);
  Paint(e, area, &source, int(dl - l), int(dt - t), above, false);
  Show(e, area);
}

}  // namespace qelta
