/*
 * Paints a Shift-JIS string into the shared mask t.kanji in two passes. The first adds up advances
 * to find the extent, StartPainting then clears that area and records its size, and the second ORs
 * the glyphs in. The passes have to agree on every step, or glyphs would land outside the cleared
 * area. Work is done in mask pixels, and extents are halved only on return. With no message font
 * the extent is empty.
 */
#include "text/glyph_render.h"

#include <algorithm>

namespace qelta {
namespace {

constexpr uint16_t kFullWidthSpace = 0x8140;  // "　"
constexpr int kGaijiSide = 16;

int Scale(const TextState& t) { return t.anti_alias == 1 ? 2 : 1; }
// Extra columns that bold needs to the right, in mask pixels.
int BoldReach(const TextState& t) { return t.anti_alias == 1 ? 3 : 1; }

bool IsGaijiLead(const TextState& t, uint16_t code) {
  return t.gaiji_loaded && code > 0xFF && ((code >> 8) == 0xEB || (code >> 8) == 0xEC);
}

void DrawGlyph(TextState& t, CachedFace& face, uint16_t code, int x, int y) {
  const Glyph g = face.Get(code);
  if (g.width && g.height) OrBitmap(t.kanji, x + g.left, y + g.top, face.Bits(g), g.pitch, g.width, g.height);
}

// The gaiji glyph of `code` centred in the w x h cell at (x, y), when the cell can hold it.
void DrawGaiji(TextState& t, uint16_t code, int x, int y, int w, int h) {
  const int k = GaijiIndex(code);
  if (k < 0 || w < kGaijiSide || h < kGaijiSide || !t.gaiji.Exists()) return;
  uint8_t cell[kGaijiSide * 2];
  for (int row = 0; row < kGaijiSide; ++row) {
    // Sixteen columns are two bytes, so glyph k starts at byte 2k of each strip row.
    const uint8_t* src = t.gaiji.Row(row) + 2 * k;
    cell[2 * row] = src[0];
    cell[2 * row + 1] = src[1];
  }
  // In a 24 x 24 cell the glyph is inset by 4 on both axes.
  OrBitmap(t.kanji, x + (w - kGaijiSide) / 2, y + (h - kGaijiSide) / 2, cell, 2, kGaijiSide, kGaijiSide);
}

// Marks the painted part of the mask and clears it.
void StartPainting(TextState& t, int w, int h) {
  // Text larger than the mask is cut to it, so the recorded size never exceeds the mask.
  t.painted_w = std::clamp(w, 0, t.kanji.width);
  t.painted_h = std::clamp(h, 0, t.kanji.height);
  ClearMaskRect(t.kanji, t.painted_w, t.painted_h);
}

Extent Halved(const TextState& t, Extent m) {
  if (t.anti_alias == 1) return {m.w >> 1, m.h >> 1};
  return m;
}

}  // namespace

int GaijiIndex(uint16_t code) {
  if (code >= 0xEB9F && code <= 0xEBFC) return code - 0xEB9F;
  // The first range gives 0 to 93, this one 94 to 156 and the last 157 to 187. 0xEC7F is left out
  // because 0x7F is not a Shift-JIS trail byte.
  if (code >= 0xEC40 && code <= 0xEC7E) return 94 + (code - 0xEC40);
  if (code >= 0xEC80 && code <= 0xEC9E) return 157 + (code - 0xEC80);
  return -1;
}

Extent MeasureMask(TextState& t, std::string_view text, int extra) {
  CachedFace* face = t.message_font.cached.get();
  if (!face) return {};
  int w = 0;
  for (size_t i = 0; i < text.size();) {
    size_t length;
    const uint16_t code = SjisCodeAt(text, i, &length);
    w += face->Advance(code) + extra;
    i += length;
  }
  return {w, face->cell_height()};
}

Extent MeasureText(TextState& t, std::string_view text) { return Halved(t, MeasureMask(t, text, 0)); }

Extent RenderHorizontal(TextState& t, std::string_view text, int extra, bool bold) {
  CachedFace* face = t.message_font.cached.get();
  if (!face || !t.kanji.Exists()) return {};
  const int e = extra * Scale(t);
  const Extent extent = MeasureMask(t, text, e);
  const int reach = bold ? BoldReach(t) : 0;
  // The bold columns are cleared too, but the returned extent leaves them out.
  StartPainting(t, extent.w + reach, extent.h);
  int x = 0;
  for (size_t i = 0; i < text.size();) {
    size_t length;
    const uint16_t code = SjisCodeAt(text, i, &length);
    i += length;
    if (IsGaijiLead(t, code)) {
      // A gaiji takes the room of a full-width space, even when the cell is too small to draw it.
      const int w = face->Advance(kFullWidthSpace) + e;
      DrawGaiji(t, code, x, 0, w, face->cell_height());
      x += w;
      continue;
    }
    const Glyph g = face->Get(code);
    // The bits are used at once, since the next Get may move or drop them.
    if (g.width && g.height) OrBitmap(t.kanji, x + g.left, g.top, face->Bits(g), g.pitch, g.width, g.height);
    x += g.advance + e;
  }
  if (bold) SpreadBold(t.kanji, extent.w, extent.h, reach);
  return Halved(t, extent);
}

Extent RenderVertical(TextState& t, std::string_view text, int gap, bool bold) {
  CachedFace* face = t.message_font.cached.get();
  if (!face || !t.kanji.Exists()) return {};
  const int e = gap * Scale(t);
  const int cell = face->cell_height();
  Extent extent;
  for (size_t i = 0; i < text.size();) {
    size_t length;
    const uint16_t code = SjisCodeAt(text, i, &length);
    i += length;
    const uint16_t measured = IsGaijiLead(t, code) ? kFullWidthSpace : code;
    extent.w = std::max(extent.w, face->Advance(measured));
    // The gap follows the last character too: three characters with a cell of 16 and a gap of 2
    // make 54.
    extent.h += cell + e;
  }
  const int reach = bold ? BoldReach(t) : 0;
  StartPainting(t, extent.w + reach, extent.h);
  int y = 0;
  for (size_t i = 0; i < text.size();) {
    size_t length;
    const uint16_t code = SjisCodeAt(text, i, &length);
    i += length;
    if (IsGaijiLead(t, code)) {
      // Centred in the width of a full-width space, not in the widest column; other glyphs start
      // from column 0.
      DrawGaiji(t, code, 0, y, face->Advance(kFullWidthSpace), cell);
    } else {
      DrawGlyph(t, *face, code, 0, y);
    }
    y += cell + e;
  }
  if (bold) SpreadBold(t.kanji, extent.w, extent.h, reach);
  return Halved(t, extent);
}

}  // namespace qelta
