// A font library of fixed metrics for tests, so that layout and pixels do not depend on an
// installed font's shapes. At an em height of px: the cell is px high (plus the face's extra
// rows), half-width characters are px / 2 wide and all others px; every glyph is a solid
// block one pixel narrower and one pixel lower than its cell, at the cell's top left. Single
// glyphs can be replaced with hand-made ones.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "text/font_library.h"

namespace qelta::test {

class BoxFontLibrary : public FontLibrary {
 public:
  // Extra cell rows of a face (UTF-8 name), to make it too tall for the fit loop.
  std::map<std::string, int> extra_rows;
  // Glyphs by code point that replace the block; their advance is used as given.
  std::map<char32_t, GlyphImage> custom;
  std::vector<std::string> families = {"IPAGothic", "TestMono"};
  std::vector<std::pair<std::string, int>> opened;  // every Open, in order

  std::unique_ptr<FontFace> Open(std::string_view face, int pixels) override {
    opened.emplace_back(std::string(face), pixels);
    const auto it = extra_rows.find(std::string(face));
    return std::make_unique<Face>(this, pixels, it == extra_rows.end() ? 0 : it->second);
  }
  std::vector<std::string> FixedPitchJapaneseFamilies() override { return families; }

  static bool HalfWidth(char32_t c) { return c < 0x80 || (c >= 0xFF61 && c <= 0xFF9F); }

  // A glyph of `rows`, each a string of '#' (set) and '.' (clear), at the cell's top left.
  static GlyphImage Picture(const std::vector<std::string>& rows, int advance, int left = 0, int top = 0) {
    GlyphImage g;
    g.left = left;
    g.top = top;
    g.height = static_cast<int>(rows.size());
    g.width = rows.empty() ? 0 : static_cast<int>(rows[0].size());
    g.pitch = (g.width + 7) / 8;
    g.advance = advance;
    g.bits.assign(static_cast<size_t>(g.pitch) * g.height, 0);
    for (int y = 0; y < g.height; ++y)
      for (int x = 0; x < g.width; ++x)
        if (rows[y][x] == '#') g.bits[y * g.pitch + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    return g;
  }

 private:
  class Face : public FontFace {
   public:
    Face(BoxFontLibrary* owner, int pixels, int extra) : owner_(owner), px_(pixels), extra_(extra) {}
    int Ascent() const override { return px_ - px_ / 8; }
    int CellHeight() const override { return px_ + extra_; }
    bool Render(char32_t code, GlyphImage* out) override {
      if (auto it = owner_->custom.find(code); it != owner_->custom.end()) {
        *out = it->second;
        return true;
      }
      const int advance = HalfWidth(code) ? px_ / 2 : px_;
      std::vector<std::string> rows(std::max(px_ - 1, 0), std::string(std::max(advance - 1, 0), '#'));
      if (code == U' ' || code == U'\u3000') rows.assign(rows.size(), std::string(rows.empty() ? 0 : rows[0].size(), '.'));
      *out = Picture(rows, advance);
      return true;
    }

   private:
    BoxFontLibrary* owner_;
    int px_, extra_;
  };
};

}  // namespace qelta::test
