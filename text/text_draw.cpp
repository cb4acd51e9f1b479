/*
 * Measures and draws text with the attributes that scripts leave in registers, which are read
 * afresh on each call. A draw renders the glyphs into the shared kanji mask, then stamps that mask
 * onto the window's surface once for the shadow and once for the text. Because the mask and its
 * painted size are shared state, a rendering must be stamped before the next one replaces it. The
 * measuring functions add the same spacings and growth as the draws, so layout and drawing have to
 * be changed together. Faces come from a cache keyed by name and pixel size.
 */
#include "text/text_draw.h"

#include <algorithm>
#include <cstdio>

#include "graphics/blit.h"
#include "graphics/present.h"
#include "graphics/window_table.h"
#include "engine/error.h"
#include "base/encoding.h"
#include "script/registers.h"
#include "text/stamp.h"
#include "text/text_state.h"

namespace qelta {
namespace {

// More faces than this at once (scripts stepping through sizes) and the set starts over.
constexpr size_t kMaxFaces = 32;
constexpr int kMaxFontPixels = 4096;
// Spacings beyond this are clamped: cells stay far inside 32 bits.
constexpr int32_t kMaxSpacing = 1 << 20;
constexpr int64_t kFarAway = int64_t(1) << 24;

// Decoration growth of a cell: bold adds a column, a shadow a column and a row.
Extent Growth(const TextAttributes& a) {
  if (!a.Grows()) return {};
  switch (a.Mode()) {
    case 1: return {1, 0};
    case 2: return {1, 1};
    case 3: return {2, 1};
    default: return {};
  }
}

// The fill box B, the shadow S (when there is one) and the text T of a cell C.
struct Decoration {
  Extent fill, text, shadow;
  bool has_shadow = false;
};

// With growth, a 10 x 20 cell in mode 3 gets an 11 x 20 text, an 11 x 20 shadow and a 12 x 21
// fill; the shadow, stamped one pixel right and down, ends exactly at the edge of the fill.
Decoration Decorate(const TextAttributes& a, Extent c) {
  Decoration d;
  d.fill = d.text = c;
  const int mode = a.Mode();
  if (mode >= 2) {
    d.has_shadow = true;
    // Without growth the shadow loses a column and a row instead, so that its one-pixel shift
    // still ends inside the cell.
    d.shadow = a.Grows() ? Extent{c.w + (mode == 3), c.h} : Extent{c.w - 1, c.h - 1};
  }
  if (a.Grows()) {
    const Extent g = Growth(a);
    d.fill = {c.w + g.w, c.h + g.h};
    if (mode & 1) d.text = {c.w + 1, c.h};
  }
  return d;
}

StampColor ColorOf(Engine& e, int32_t index) {
  return {static_cast<uint8_t>(index), ColorBytes(e, index, false)};
}

void Stamp(Engine& e, Surface& s, int x, int y, Extent size, int32_t color) {
  TextState& t = e.text;
  // Only the part painted by the last rendering is offered to the stamp.
  const MaskArea area{&t.kanji, t.painted_w, t.painted_h};
  if (t.anti_alias == 1) {
    StampAntiAliased(s, area, x, y, size.w, size.h, ColorOf(e, color), t.weights);
  } else {
    StampPlain(s, area, x, y, size.w, size.h, ColorOf(e, color));
  }
}

// Fill, shadow and text of the rendered mask at (x, y); B is presented when asked.
void DrawDecorated(Engine& e, int window, const TextAttributes& a, Extent c, int64_t x64, int64_t y64,
                   bool present) {
  Surface* s = SurfaceOf(e, window);
  // Far outside every surface (cursors wrap at the ends of 32 bits): nothing to draw.
  if (!s || x64 < -kFarAway || x64 > kFarAway || y64 < -kFarAway || y64 > kFarAway) return;
  const int x = static_cast<int>(x64), y = static_cast<int>(y64);
  const Decoration d = Decorate(a, c);
  // The order matters: the fill would wipe out the shadow and the text, and the shadow would cover
  // the text. Presenting waits until all of them are on the surface.
  if (a.FillsCell()) Cls(e, 0, a.back, false, At{window, x, y}, d.fill.w, d.fill.h, false);
  if (d.has_shadow) Stamp(e, *s, x + 1, y + 1, d.shadow, a.shadow);
  Stamp(e, *s, x, y, d.text, a.color);
  if (present) PresentWindowRect(e, window, x, y, d.fill.w, d.fill.h);
}

// Steps by the byte length of each character, so a two-byte character counts once.
int CountChars(std::string_view text) {
  int n = 0;
  for (size_t i = 0; i < text.size(); ++n) {
    size_t length;
    SjisCodeAt(text, i, &length);
    i += length;
  }
  return n;
}

}  // namespace

TextAttributes ReadAttributes(Engine& e) {
  TextAttributes a;
  a.color = Reg(e, kTextColorRegister);
  a.shadow = Reg(e, kShadowColorRegister);
  a.back = Reg(e, kBackColorRegister);
  a.style = Reg(e, kTextStyleRegister);
  a.char_spacing = std::clamp(Reg(e, kCharSpacingRegister), -kMaxSpacing, kMaxSpacing);
  a.line_spacing = std::clamp(Reg(e, kLineSpacingRegister), -kMaxSpacing, kMaxSpacing);
  return a;
}

std::shared_ptr<CachedFace> FaceAt(Engine& e, const std::string& face, int pixels) {
  TextState& t = e.text;
  // Clamping comes before the key is made, so all sizes beyond a limit share one cache entry.
  pixels = std::clamp(pixels, 1, kMaxFontPixels);
  const std::string name = SjisToUtf8(face);
  const auto key = std::make_pair(name, pixels);
  if (auto it = t.faces.find(key); it != t.faces.end()) return it->second;
  if (t.faces.size() >= kMaxFaces) t.faces.clear();  // faces in use live on in their owners
  if (!t.library) t.library = MakeSystemFontLibrary(e.options.fonts);
  std::unique_ptr<FontFace> opened = t.library->Open(name, pixels);
  // The insert succeeds only the first time a name fails, so trying many sizes of a missing face
  // prints one line. The failure is cached below as well, as an entry without a font.
  if (!opened && t.missing_faces.insert(name).second) {
    std::fprintf(stderr, "qelta: no font could be opened for the face \"%s\"; its text stays blank\n",
                 name.c_str());
  }
  auto cached = std::make_shared<CachedFace>(std::move(opened), pixels);
  t.faces.emplace(key, cached);
  return cached;
}

void SelectMessageFont(Engine& e, int32_t size, int32_t anti_alias, const std::string& face) {
  TextState& t = e.text;
  t.anti_alias = anti_alias;
  t.message_font.size = size;
  t.message_font.face = face;
  // Anti-aliased text is rendered at twice the size and reduced in 2 x 2 blocks: size 16 opens the
  // face at 32 pixels and the probe may be 96 wide and 32 high.
  const int scale = anti_alias == 1 ? 2 : 1;
  const int64_t d = int64_t(size) * scale;
  const std::string gothic = Sjis(kGothicFace);
  const std::string probe = Sjis("亜位宇");
  std::string f = face;
  int64_t h = size;
  for (;;) {
    t.message_font.cached = FaceAt(e, f, static_cast<int>(std::clamp<int64_t>(h * scale, 1, kMaxFontPixels)));
    const Extent m = MeasureMask(t, probe, 0);
    if (m.w <= 3 * d && m.h <= d) return;
    // The height shrinks one step at a time. When it reaches zero the search starts over at full
    // size with the Gothic face, and when that fails too, the user is told and the last face tried
    // stays selected.
    if (--h > 0) continue;
    if (f != gothic) {
      f = gothic;
      h = size;
      continue;
    }
    ReportError(e, Sjis("フォントが選べません"), BoxIcon::Warning, BoxButtons::Ok);
    return;
  }
}

void ClearKanjiWindow(Engine& e) {
  ClearMask(e.text.kanji);
  e.text.painted_w = e.text.painted_h = 0;
}

Extent MeasureChar(Engine& e, std::string_view character) {
  const TextAttributes a = ReadAttributes(e);
  const Extent m = MeasureText(e.text, character);
  const Extent g = Growth(a);
  return {m.w + a.char_spacing + g.w, m.h + a.line_spacing + g.h};
}

Extent MeasureString(Engine& e, std::string_view text) {
  const TextAttributes a = ReadAttributes(e);
  TextState& t = e.text;
  const int n = CountChars(text);
  const bool grows = a.Grows();
  const int mode = a.Mode();
  // In a line each character adds its spacing and growth to the width, while the height grows
  // once: five characters with spacing 2 in mode 3 add 10 + 10 columns.
  if (t.vertical == 0) {
    Extent m = MeasureText(t, text);
    m.w += n * a.char_spacing;
    m.h += a.line_spacing;
    if (grows && mode) {
      m.w += mode == 3 ? 2 * n : n;
      m.h += mode >= 2 ? 1 : 0;
    }
    return m;
  }
  // In a column the roles swap: the widest character sets the width, and heights and line spacing
  // add up per character.
  Extent m;
  for (size_t i = 0; i < text.size();) {
    size_t length;
    SjisCodeAt(text, i, &length);
    const Extent c = MeasureText(t, text.substr(i, length));
    m.w = std::max(m.w, c.w);
    m.h += c.h;
    i += length;
  }
  m.w += a.char_spacing;
  m.h += n * a.line_spacing;
  if (grows && mode) {
    m.w += mode == 1 ? 0 : mode == 2 ? 1 : 2;
    m.h += n;
  }
  return m;
}

void DrawString(Engine& e, int window, std::string_view text, int x, int y) {
  const TextAttributes a = ReadAttributes(e);
  TextState& t = e.text;
  Extent c;
  if (t.vertical == 0) {
    // The growth goes in as extra spacing, so that a character's bold or shadow columns do not run
    // into the next one. It has to match the growth per character in MeasureString.
    const int growth = a.Grows() ? (a.Mode() == 3 ? 2 : a.Mode() ? 1 : 0) : 0;
    c = RenderHorizontal(t, text, a.char_spacing + growth, a.Bold());
  } else {
    c = RenderVertical(t, text, a.line_spacing, a.Bold());
  }
  // Half of the spacing goes before the text. The shift rounds down for negative values too, so -3
  // gives -2.
  DrawDecorated(e, window, a, c, int64_t(x) + (a.char_spacing >> 1), int64_t(y) + (a.line_spacing >> 1), true);
}

void DrawChar(Engine& e, int window, std::string_view character, int x, int y, bool present) {
  const TextAttributes a = ReadAttributes(e);
  const Extent glyph = RenderHorizontal(e.text, character, 0, a.Bold());
  const Extent c{glyph.w + a.char_spacing, glyph.h + a.line_spacing};
  int64_t left = int64_t(x) + (a.char_spacing >> 1);
  if (e.text.vertical != 0) {
    // The cell lies left of the cursor; decorations grow it further left.
    left = int64_t(x) - glyph.w - (a.char_spacing >> 1) - (Decorate(a, c).fill.w - c.w);
  }
  DrawDecorated(e, window, a, c, left, int64_t(y) + (a.line_spacing >> 1), present);
}

}  // namespace qelta
