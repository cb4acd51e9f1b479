// The rasteriser behind all text: faces found by name and rendered one glyph at a time into
// one-bit masks. The engine's own code sees only this interface; the system implementation
// (font_library.cpp) is the one module that talks to FreeType and fontconfig, and tests put a
// face of fixed metrics in its place.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qelta {

// One glyph as a one-bit mask, rows top-down, most significant bit leftmost.
struct GlyphImage {
  int left = 0;     // first column, relative to the pen position
  int top = 0;      // first row, relative to the top of the character cell (may be negative)
  int width = 0, height = 0;
  int pitch = 0;    // bytes per row
  int advance = 0;  // pen advance in pixels
  std::vector<uint8_t> bits;
};

// A face at one pixel size: the em square is `pixels` high.
class FontFace {
 public:
  virtual ~FontFace() = default;
  // The cell: `ascent` pixels above the baseline, `cell_height` in all.
  virtual int Ascent() const = 0;
  virtual int CellHeight() const = 0;
  // Renders the character with this Unicode code point. False when the face has no glyph for it.
  virtual bool Render(char32_t code, GlyphImage* out) = 0;
  // Its advance alone, as Render would give it (faces may do this without rasterising).
  virtual bool Advance(char32_t code, int* advance) {
    GlyphImage image;
    if (!Render(code, &image)) return false;
    *advance = image.advance;
    return true;
  }
};

class FontLibrary {
 public:
  virtual ~FontLibrary() = default;
  // The face a game calls `face` (UTF-8, e.g. "ＭＳ ゴシック") at an em height of `pixels`; null
  // when no installed face can stand in for it.
  virtual std::unique_ptr<FontFace> Open(std::string_view face, int pixels) = 0;
  // Family names (UTF-8) of the installed fixed-pitch faces with Japanese glyphs.
  virtual std::vector<std::string> FixedPitchJapaneseFamilies() = 0;
};

// FACE=FILE pairs given on the command line; such a face is read from FILE.
using FontOverrides = std::vector<std::pair<std::string, std::string>>;

// The installed fonts, found through fontconfig and rendered by FreeType. The two faces the
// games ask for by default stand for the installed Gothic and Mincho faces.
std::unique_ptr<FontLibrary> MakeSystemFontLibrary(const FontOverrides& overrides);

// The face games use by default and the one it falls back to, and the serif face (UTF-8).
constexpr std::string_view kGothicFace = "ＭＳ ゴシック";
constexpr std::string_view kMinchoFace = "ＭＳ 明朝";

}  // namespace qelta
