/*
 * Copies and fills rectangles on 8-bit and 24-bit surfaces. Copy and Cls look up the surfaces,
 * clip the rectangle and resolve the key or colour, then either draw at once through CopyPixels or
 * FillPixels, or store the clipped request in e.graphics for a gradual effect and return 1. The
 * two pixel functions check no bounds themselves, so clipping has to come first.
 */
#include "graphics/blit.h"

#include <cstring>
#include <vector>

#include "graphics/clip.h"
#include "graphics/messages.h"
#include "graphics/present.h"
#include "graphics/row_kernels.h"
#include "graphics/window_table.h"
#include "graphics/graphics_state.h"

namespace qelta {
namespace {

void ReportDepthCopy(Engine& e) { ReportGraphicsError(e, "24bit から 8bit への copy は出来ません"); }

std::array<uint8_t, 3> EntryBytes(uint32_t v) {
  return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16)};
}

}  // namespace

std::array<uint8_t, 3> ColorBytes(Engine& e, int32_t color, bool is_rgb) {
  const uint32_t c = static_cast<uint32_t>(color);
  // An RGB colour has red in its low byte, a palette entry has blue there. So 0x0000FF gives {0,
  // 0, 255}, red, as a colour, but {255, 0, 0}, blue, as a palette entry.
  if (is_rgb) return {static_cast<uint8_t>(c >> 16), static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c)};
  return EntryBytes(e.graphics.palette.source[c & 0xFF]);
}

CopyKey ResolveKey(Engine& e, int32_t key, bool key_is_rgb, int source_color) {
  CopyKey k;
  if (key == -1) return k;
  k.keyed = true;
  // The low byte is taken even from an RGB key, and an 8-bit source is compared with it alone.
  k.index = static_cast<uint8_t>(key);
  // A 24-bit source compares colours: an RGB key, or the palette colour of an index key.
  if (source_color == 24) k.bgr = ColorBytes(e, key, key_is_rgb);
  return k;
}

void CopyPixels(Engine& e, const Surface& s, int sx, int sy, Surface& d, int dx, int dy, int w, int h,
                const CopyKey& key) {
  const auto& palette = e.graphics.palette.source;
  for (int row = 0; row < h; ++row) {
    const uint8_t* sp = s.Row(sy + row) + static_cast<size_t>(sx) * s.BytesPerPixel();
    uint8_t* dp = d.Row(dy + row) + static_cast<size_t>(dx) * d.BytesPerPixel();
    if (s.color == 8 && d.color == 24) {
      for (int i = 0; i < w; ++i) {
        // Compared by index before the palette lookup, so another index with the same colour is
        // still copied.
        if (key.keyed && sp[i] == key.index) continue;
        const uint32_t v = palette[sp[i]];
        dp[3 * i] = static_cast<uint8_t>(v);
        dp[3 * i + 1] = static_cast<uint8_t>(v >> 8);
        dp[3 * i + 2] = static_cast<uint8_t>(v >> 16);
      }
    } else if (s.color != d.color) {
      return;  // 24 to 8 bits is refused by the callers
    } else if (!key.keyed) {
      // Source and destination may be the same surface with overlapping columns, which memcpy does
      // not allow.
      std::memmove(dp, sp, static_cast<size_t>(w) * s.BytesPerPixel());
    } else if (s.color == 8 && e.graphics.use_mmx) {
      KeyedCopyRow8(sp, dp, w, key.index);
    } else if (s.color == 8) {
      for (int i = 0; i < w; ++i) {
        if (sp[i] != key.index) dp[i] = sp[i];
      }
    } else {
      KeyedCopyRow24(sp, dp, w, key.bgr.data());
    }
  }
}

void FillPixels(Surface& s, int x, int y, int w, int h, uint8_t index, const std::array<uint8_t, 3>& bgr) {
  if (s.color == 8) {
    for (int row = 0; row < h; ++row) std::memset(s.Row(y + row) + x, index, w);
    return;
  }
  // One row is built once and copied to each line, since memset cannot repeat a 3-byte pattern.
  std::vector<uint8_t> pattern(static_cast<size_t>(w) * 3);
  for (int i = 0; i < w; ++i) std::memcpy(&pattern[3 * i], bgr.data(), 3);
  for (int row = 0; row < h; ++row) std::memcpy(s.Row(y + row) + 3 * x, pattern.data(), pattern.size());
}

int Copy(Engine& e, int effect, int32_t key, bool key_is_rgb, At s, int w, int h, At d, bool present) {
  Surface* S = SurfaceOf(e, s.window);
  Surface* D = SurfaceOf(e, d.window);
  if (!S || !D) return 0;
  const bool shown = IsShown(e, d.window);
  // An effect on a shown window is recorded rather than drawn here, so a call that may not present
  // does nothing at all.
  if (shown && effect != 0 && !present) return 0;
  if (S->color == 24 && D->color == 8) {
    ReportDepthCopy(e);
    return 0;
  }
  Placed ps{S, s.x, s.y}, pd{D, d.x, d.y};
  // Both placements share w and h, so a cut at either surface shrinks the copy on both sides.
  if (!ClipTogether({&ps, &pd}, &w, &h)) return 0;
  const CopyKey k = ResolveKey(e, key, key_is_rgb, S->color);
  if (!shown || effect == 0) {
    CopyPixels(e, *S, ps.x, ps.y, *D, pd.x, pd.y, w, h, k);
    if (shown && present) PresentWindowRect(e, d.window, pd.x, pd.y, w, h);
    return 0;
  }
  GradualEffect& g = e.graphics.copy;
  // Copies have a single slot: a new effect replaces whatever was recorded before, and the reset
  // drops its old values.
  g = GradualEffect{};
  g.active = true;
  g.effect = effect;
  g.window = d.window;
  g.source = s.window;
  g.x = pd.x;
  g.y = pd.y;
  g.w = w;
  g.h = h;
  g.sx = ps.x;
  g.sy = ps.y;
  g.keyed = k.keyed;
  g.key_index = k.index;
  g.key_bgr = k.bgr;
  g.step = 0;
  g.ticks = 0;
  return 1;
}

int Cls(Engine& e, int effect, int32_t color, bool color_is_rgb, At at, int w, int h, bool present) {
  Surface* W = SurfaceOf(e, at.window);
  if (!W) return 0;
  if (W->color == 8 && color_is_rgb) {
    ReportGraphicsError(e, "8 bit window へ 24bit cls を実行しようとしました。");
    // After the report the fill goes on with the low byte as palette index: 0x0000FF fills with
    // index 255.
    color_is_rgb = false;
  }
  const std::array<uint8_t, 3> bgr = ColorBytes(e, color, color_is_rgb);
  const uint8_t index = static_cast<uint8_t>(color);
  const bool shown = IsShown(e, at.window);
  if (shown && effect != 0 && !present) return 0;
  Placed p{W, at.x, at.y};
  if (!ClipTogether({&p}, &w, &h)) return 0;
  if (!shown || effect == 0) {
    FillPixels(*W, p.x, p.y, w, h, index, bgr);
    if (shown && present) PresentWindowRect(e, at.window, p.x, p.y, w, h);
    return 0;
  }
  GradualEffect& g = e.graphics.fill;
  g = GradualEffect{};
  g.active = true;
  g.effect = effect;
  g.window = at.window;
  g.x = p.x;
  g.y = p.y;
  g.w = w;
  g.h = h;
  g.color_index = index;
  g.color_bgr = bgr;
  g.step = 1;
  g.ticks = 0;
  return 1;
}

// The rectangle is passed on as given, with no clipping in this function.
void ShowRect(Engine& e, int window, int x, int y, int w, int h) {
  Surface* s = SurfaceOf(e, window);
  if (!s) return;
  if (IsShown(e, window)) {
    PresentWindowRect(e, window, x, y, w, h);
  } else {
    DrawOntoWindow(e, window, *s, x, y, w, h, x, y);
  }
}

}  // namespace qelta
