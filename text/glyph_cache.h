// A face at one size with every glyph it has drawn kept, so that a glyph is rasterised once.
// Glyphs are looked up by their Shift-JIS code: one byte b as b, two bytes as lead x 256 +
// trail (never below 0x8100, so the two kinds cannot meet).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "base/encoding.h"
#include "text/font_library.h"
#include "base/sjis.h"

namespace qelta {

struct Glyph {
  int16_t left = 0, top = 0;  // relative to the pen position and the cell's top
  uint16_t width = 0, height = 0, pitch = 0;
  int32_t advance = 0;
  uint32_t offset = 0;  // of its rows in the face's bit store
  bool drawn = false;   // false: only its advance is known yet
};

class CachedFace {
 public:
  // A null face stands for "no font installed": cells of the em size, nothing drawn.
  CachedFace(std::unique_ptr<FontFace> face, int pixels);

  int pixels() const { return pixels_; }
  int ascent() const { return ascent_; }
  int cell_height() const { return cell_height_; }

  // The glyph of a character. Its bits (`Bits`) stay valid until the next call of Get.
  Glyph Get(uint16_t code) {
    const int32_t slot = Slot(code);
    if (slot >= 0 && glyphs_[slot].drawn) return glyphs_[slot];
    return Rasterise(code);
  }
  // Its advance. At large sizes a glyph that was never drawn is measured without rasterising;
  // at the usual sizes it is rasterised at once, as it is about to be drawn.
  int Advance(uint16_t code) {
    const int32_t slot = Slot(code);
    if (slot >= 0) return glyphs_[slot].advance;
    return pixels_ <= kRasteriseOnMeasure ? Rasterise(code).advance : Measure(code);
  }
  static constexpr int kRasteriseOnMeasure = 128;
  const uint8_t* Bits(const Glyph& g) const { return bits_.data() + g.offset; }

  // How many glyphs were rasterised so far (a warm cache adds none).
  uint64_t rasterised() const { return rasterised_; }

 private:
  int32_t Slot(uint16_t code) const {
    const auto& page = pages_[code >> 8];
    return page ? (*page)[code & 0xFF] : -1;
  }
  Glyph Rasterise(uint16_t code);
  int Measure(uint16_t code);
  void Keep(uint16_t code, const Glyph& g);
  int BlankAdvance(bool double_byte);
  void Forget();

  std::unique_ptr<FontFace> face_;
  SjisCharDecoder decoder_;  // a glyph's code point
  int pixels_;
  int ascent_, cell_height_;
  int full_blank_ = -1, half_blank_ = -1;  // advances of glyphs the face lacks
  std::array<std::unique_ptr<std::array<int32_t, 256>>, 256> pages_;
  std::vector<Glyph> glyphs_;
  std::vector<uint8_t> bits_;
  uint64_t rasterised_ = 0;
};


}  // namespace qelta
