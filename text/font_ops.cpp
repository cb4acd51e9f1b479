// Fonts, gaiji and the writing direction (ops 100, 174, 206, 207) and the mes lib members for
// anti-aliasing, plain text, font faces and the font list (1-5, 8-13).
#include <algorithm>
#include <bit>

#include "graphics/present.h"
#include "graphics/window_table.h"
#include "base/encoding.h"
#include "script/library_dispatch.h"
#include "script/opcode_families.h"
#include "script/operands.h"
#include "script/registers.h"
#include "script/string_registers.h"
#include "script/text_substitution.h"
#include "text/plain_text.h"
#include "text/text_draw.h"
#include "text/text_state.h"

namespace qelta {
namespace {

constexpr int kGaijiSide = 16;

// Any kind other than 1 gives the Gothic face. The name is converted to Shift-JIS, the encoding of
// the other face names handled here.
std::string BuiltinFace(int32_t kind) { return Sjis(kind == 1 ? kMinchoFace : kGothicFace); }

// Cuts the surface into 16 x 16 cells, left to right and then row by row, and lays them side by
// side in a strip. Cell k fills columns 16k to 16k + 15. Without a surface no bit is set.
int LoadGaiji(Engine& e) {
  SkipHeader(e);
  const Surface* s = SurfaceOf(e, ValueOperand(e));
  TextState& t = e.text;
  CreateMask(t.gaiji, kGaijiSide * 256, kGaijiSide);
  int cx = 0, cy = 0;
  for (int k = 0; s && k < kGaijiCount; ++k) {
    // Moves to the next cell for every k but the first. On a surface 40 pixels wide cells start at
    // columns 0, 16 and 32; the next would be 48, so the row wraps.
    if (k > 0 && (cx += kGaijiSide) >= s->width) {
      cx = 0;
      cy += kGaijiSide;
    }
    // The surface's edge ends the copy early, so a cell that hangs over it keeps its outer pixels
    // unset.
    for (int j = 0; j < kGaijiSide && cy + j < s->height; ++j) {
      const uint8_t* row = s->Row(cy + j);
      for (int i = 0; i < kGaijiSide && cx + i < s->width; ++i) {
        const int x = cx + i;
        // At 8 bits any non-zero index counts as ink; otherwise a pixel is three bytes, and one
        // non-zero byte is enough.
        const bool set = s->color == 8 ? row[x] != 0 : (row[3 * x] | row[3 * x + 1] | row[3 * x + 2]) != 0;
        if (set) t.gaiji.Set(kGaijiSide * k + i, j);
      }
    }
  }
  t.gaiji_loaded = true;
  return 0;
}

int SetFont(Engine& e) {
  SkipHeader(e);
  const int32_t size = ValueOperand(e);
  const int32_t kind = OperandsRemain(e) ? ValueOperand(e) : 0;
  // Bit 0 picks the face and kinds 2 and 3 turn anti-aliasing on, so 3 is Mincho with
  // anti-aliasing. Another kind keeps the font, yet the kanji window is still cleared.
  if (kind >= 0 && kind <= 3) SelectMessageFont(e, size, kind >= 2 ? 1 : 0, BuiltinFace(kind & 1));
  ClearKanjiWindow(e);
  return 0;
}

int SetVertical(Engine& e) {
  SkipHeader(e);
  e.text.vertical = ValueOperand(e);
  return 0;
}

int GetVertical(Engine& e) {
  SkipHeader(e);
  Reg(e, RegisterOperand(e)) = e.text.vertical;
  return 0;
}

// Patterns of a coverage level: those with that many set sub-pixels.
void SetLevelWeight(TextState& t, int level, int32_t weight) {
  // Level 2, for example, covers patterns 3, 5, 6, 9, 10 and 12. Pattern 0 has no level and keeps
  // its weight.
  for (unsigned p = 1; p < 16; ++p)
    if (std::popcount(p) == level) t.weights[p] = static_cast<uint8_t>(weight);
}

int SetAntiAlias(Engine& e) {
  const int32_t a = ValueOperand(e), b = ValueOperand(e);
  if (a == 0) e.text.anti_alias = b;  // the font stays as it is
  else if (a >= 1 && a <= 4) SetLevelWeight(e.text, a, b);
  return 0;
}

int GetAntiAlias(Engine& e) {
  const int32_t r = RegisterOperand(e);
  const int32_t a = ValueOperand(e);
  // One pattern stands for each level: 1, 3, 7 and 15 have one to four bits set. That is enough
  // because SetLevelWeight gives a whole level the same weight.
  static constexpr int kPatternOfLevel[5] = {0, 1, 3, 7, 15};
  if (a == 0) Reg(e, r) = e.text.anti_alias;
  else if (a >= 1 && a <= 4) Reg(e, r) = e.text.weights[kPatternOfLevel[a]];
  return 0;
}

int PlainFont(Engine& e) {
  const int32_t size = ValueOperand(e), face = ValueOperand(e);
  FontChoice& f = e.text.plain_font;
  f.size = size;
  // A number other than 0 or 1 hands FaceAt an empty name.
  f.face = face == 0 || face == 1 ? BuiltinFace(face) : std::string();
  f.cached = FaceAt(e, f.face, size);
  return 0;
}

int PlainText(Engine& e, bool present) {
  const int32_t window = ValueOperand(e);
  const int32_t x = ValueOperand(e), y = ValueOperand(e), color = ValueOperand(e);
  // The registers are only named here; they are written once the text is drawn and its extent is
  // known.
  const int32_t rw = RegisterOperand(e), rh = RegisterOperand(e);
  const std::string text = SubstituteText(e, StringOperand(e));
  const Extent extent = DrawPlainText(e, window, x, y, static_cast<uint32_t>(color), text);
  Reg(e, rw) = extent.w;
  Reg(e, rh) = extent.h;
  if (present) PresentWindowRect(e, window, x, y, extent.w, extent.h);
  return 0;
}
int PlainTextShown(Engine& e) { return PlainText(e, true); }
int PlainTextQuiet(Engine& e) { return PlainText(e, false); }

int SetFontFace(Engine& e) {
  const int32_t face = ValueOperand(e);
  // Changes the face alone: size and anti-aliasing are passed back as they stand.
  if (face == 0 || face == 1) SelectMessageFont(e, e.text.message_font.size, e.text.anti_alias, BuiltinFace(face));
  ClearKanjiWindow(e);
  return 0;
}

int EnumerateFonts(Engine& e) {
  TextState& t = e.text;
  // Created on first need, then kept in the text state.
  if (!t.library) t.library = MakeSystemFontLibrary(e.options.fonts);
  const std::string gothic = Sjis(kGothicFace), mincho = Sjis(kMinchoFace);
  // Each call builds the list afresh, so an index found earlier may name another font afterwards.
  t.font_list.clear();
  for (const std::string& family : t.library->FixedPitchJapaneseFamilies()) {
    std::string name = Utf8ToSjis(family);
    // Skips names that convert to nothing, the "@" names that mark vertical variants on Windows,
    // and the two built-in faces, which scripts can pick by number.
    if (name.empty() || name[0] == '@' || name == gothic || name == mincho) continue;
    // The limit counts Shift-JIS bytes. FindFont compares against the shortened name, and
    // GetFontName returns it.
    if (name.size() > kFontNameBytes) name.resize(kFontNameBytes);
    t.font_list.push_back(std::move(name));
    if (t.font_list.size() == kFontListSize) break;
  }
  return 0;
}

int FindFont(Engine& e) {
  const int32_t r = RegisterOperand(e);
  const std::string_view name = StringRegisterText(e, ValueOperand(e));
  const auto& list = e.text.font_list;
  const auto it = std::find(list.begin(), list.end(), name);
  // The index counts from 0 and fits GetFontName; the match is exact, byte for byte.
  Reg(e, r) = it == list.end() ? -1 : static_cast<int32_t>(it - list.begin());
  return 0;
}

int GetFontName(Engine& e) {
  const int32_t r = RegisterOperand(e);
  const int32_t n = ValueOperand(e), s = ValueOperand(e);
  const auto& list = e.text.font_list;
  // The sign is tested before the cast, which would turn a negative index into a huge one. On
  // failure the string register stays untouched.
  if (n < 0 || static_cast<size_t>(n) >= list.size()) {
    Reg(e, r) = -1;
    return 0;
  }
  WriteText(e, StringAddress(e, s, 0), list[n]);
  Reg(e, r) = 0;
  return 0;
}

int SelectFont(Engine& e) {
  // Read in a statement of their own because C++ leaves the evaluation order of call arguments
  // open, and the operands must be taken in script order.
  const int32_t size = ValueOperand(e), anti_alias = ValueOperand(e);
  SelectMessageFont(e, size, anti_alias, SubstituteText(e, StringOperand(e)));
  ClearKanjiWindow(e);
  return 0;
}

int SelectFontName(Engine& e) {
  const std::string face = SubstituteText(e, StringOperand(e));
  SelectMessageFont(e, e.text.message_font.size, e.text.anti_alias, face);
  ClearKanjiWindow(e);
  return 0;
}

// In the signatures V is a value, R a register, S a string, and brackets mark an optional operand.
// Handlers with member -1 call SkipHeader before their operands; those under 231 do not.
constexpr OpcodeInfo kOps[] = {
    {100, -1, "_load_gaiji", "V", LoadGaiji},
    {174, -1, "_set_font", "V[V]", SetFont},
    {206, -1, "_set_vertical", "V", SetVertical},
    {207, -1, "_get_vertical", "R", GetVertical},
    {231, 1, "_set_anti_alias", "VV", SetAntiAlias},
    {231, 2, "_get_anti_alias", "RV", GetAntiAlias},
    {231, 3, "_plain_font", "VV", PlainFont},
    {231, 4, "_plain_text", "VVVVRRS", PlainTextShown},
    {231, 5, "_plain_text_quiet", "VVVVRRS", PlainTextQuiet},
    {231, 8, "_mes_font_face", "V", SetFontFace},
    {231, 9, "_enum_fonts", "", EnumerateFonts},
    {231, 10, "_find_font", "RV", FindFont},
    {231, 11, "_get_font_name", "RVV", GetFontName},
    {231, 12, "_mes_font", "VVS", SelectFont},
    {231, 13, "_mes_font_name", "S", SelectFontName},
};

}  // namespace

std::span<const OpcodeInfo> FontOps() { return kOps; }

}  // namespace qelta
