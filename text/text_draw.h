// The text operations the message display and the choices use: the message font, measuring
// characters and strings, and the decorated draws (fill, shadow, bold, the text) of a string
// and of one character, with the attributes of registers 1017-1022.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "engine/engine.h"
#include "text/glyph_render.h"
#include "text/text_state.h"

namespace qelta {

constexpr int kTextColorRegister = 1017;
constexpr int kShadowColorRegister = 1018;
constexpr int kBackColorRegister = 1019;
constexpr int kTextStyleRegister = 1020;
constexpr int kCharSpacingRegister = 1021;
constexpr int kLineSpacingRegister = 1022;
constexpr int kMessageSpeedRegister = 1023;

struct TextAttributes {
  int32_t color = 0, shadow = 0, back = 0, style = 0, char_spacing = 0, line_spacing = 0;
  int Mode() const { return style & 3; }
  bool Bold() const { return style & 1; }
  bool FillsCell() const { return style & 4; }
  bool Grows() const { return !(style & 8); }
};
TextAttributes ReadAttributes(Engine& e);

// The face (Shift-JIS name) at an em height, opened once and kept with its glyphs.
std::shared_ptr<CachedFace> FaceAt(Engine& e, const std::string& face, int pixels);

// Selects the message font: the largest height up to `size` at which "亜位宇" fits a box
// 3 x size wide and size high, falling back to the Gothic face.
void SelectMessageFont(Engine& e, int32_t size, int32_t anti_alias, const std::string& face);
void ClearKanjiWindow(Engine& e);

// The cell of one character (its one or two bytes) for the layout: spacing and decoration
// growth included.
Extent MeasureChar(Engine& e, std::string_view character);
// The box of a string as the choices lay it out.
Extent MeasureString(Engine& e, std::string_view text);

// The decorated string at (x, y), always presented when the window is shown.
void DrawString(Engine& e, int window, std::string_view text, int x, int y);
// One decorated character at (x, y) (vertical writing: the cell lies left of x).
void DrawChar(Engine& e, int window, std::string_view character, int x, int y, bool present);

}  // namespace qelta
