/*
 * Draws a Shift-JIS string by fetching each character's glyph from a cached face and writing its
 * set bits straight into the surface, clipped pixel by pixel. The face is looked up on first use
 * and kept in the plain font choice, so later calls reuse it while that entry stays set.
 */
#include "text/plain_text.h"

#include "graphics/window_table.h"
#include "base/encoding.h"
#include "text/text_draw.h"
#include "text/text_state.h"

namespace qelta {
namespace {

constexpr int kDefaultPlainSize = 16;

CachedFace& PlainFace(Engine& e) {
  FontChoice& f = e.text.plain_font;
  if (!f.cached) {
    // No plain font was made yet: the system's default, a Gothic face.
    if (f.size == 0) f.size = kDefaultPlainSize;
    f.cached = FaceAt(e, f.face.empty() ? Sjis(kGothicFace) : f.face, f.size);
  }
  return *f.cached;
}

// Squared distance over red, green and blue; the strict comparison gives a tie to the lowest
// index.
uint8_t NearestIndex(const Surface& s, uint32_t r, uint32_t g, uint32_t b) {
  int best = 0;
  int64_t best_distance = INT64_MAX;
  for (int i = 0; i < 256; ++i) {
    const uint32_t c = s.colors[i];
    const int64_t dr = int64_t((c >> 16) & 0xFF) - r, dg = int64_t((c >> 8) & 0xFF) - g, db = int64_t(c & 0xFF) - b;
    const int64_t d = dr * dr + dg * dg + db * db;
    if (d < best_distance) {
      best_distance = d;
      best = i;
    }
  }
  return static_cast<uint8_t>(best);
}

}  // namespace

Extent DrawPlainText(Engine& e, int window, int32_t x, int32_t y, uint32_t rgb, std::string_view text) {
  CachedFace& face = PlainFace(e);
  Surface* s = SurfaceOf(e, window);
  // Red is the low byte here but bits 16 to 23 in the colour table, so 0x0000FF matches the
  // table's 0xFF0000.
  const uint32_t r = rgb & 0xFF, g = (rgb >> 8) & 0xFF, b = (rgb >> 16) & 0xFF;
  const uint8_t index = s && s->color == 8 ? NearestIndex(*s, r, g, b) : 0;
  int64_t pen = x;
  for (size_t i = 0; i < text.size();) {
    size_t length;
    const uint16_t code = SjisCodeAt(text, i, &length);
    i += length;
    const Glyph glyph = face.Get(code);
    const uint8_t* bits = face.Bits(glyph);
    // Without a surface the rows are skipped but the pen still advances, so the text is measured
    // only.
    for (int row = 0; s && row < glyph.height; ++row) {
      const int64_t py = int64_t(y) + glyph.top + row;
      if (py < 0 || py >= s->height) continue;
      uint8_t* out = s->Row(static_cast<int>(py));
      for (int col = 0; col < glyph.width; ++col) {
        if (!(bits[row * glyph.pitch + (col >> 3)] & (0x80 >> (col & 7)))) continue;
        const int64_t px = pen + glyph.left + col;
        if (px < 0 || px >= s->width) continue;
        if (s->color == 8) {
          out[px] = index;
        } else {
          // Any depth other than 8 is written as three bytes, blue first.
          uint8_t* p = out + 3 * px;
          p[0] = static_cast<uint8_t>(b);
          p[1] = static_cast<uint8_t>(g);
          p[2] = static_cast<uint8_t>(r);
        }
      }
    }
    pen += glyph.advance;
  }
  // The width is the sum of the advances, not the inked columns; an empty text gives width 0 and
  // the full cell height.
  return {static_cast<int>(pen - x), face.cell_height()};
}

}  // namespace qelta
