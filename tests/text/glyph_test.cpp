// Glyph rendering and stamping: the anti-aliasing levels, bold spreading, gaiji, the fit loop
// of the message font, and the invariants of the installed fonts (cached glyphs, widths, cell
// heights).
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>
#include <vector>

#include "base/encoding.h"
#include "text/glyph_render.h"
#include "text/stamp.h"
#include "text/text_draw.h"
#include "text_fixture.h"
#include "text/text_state.h"

namespace qelta::test {
namespace {

constexpr uint8_t kInkForTests = 255;  // TextColor's start value

// Channels come in memory order: blue, green, red. The offset of three bytes per pixel holds for
// 24-bit surfaces only.
std::string Bgr(Surface& s, int x, int y) {
  const uint8_t* p = s.Row(y) + 3 * x;
  return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]);
}

// Writes three bytes per pixel of the width and leaves the padding at the end of each row alone.
void Fill24(Surface& s, uint8_t v) {
  for (int y = 0; y < s.height; ++y)
    for (int x = 0; x < 3 * s.width; ++x) s.Row(y)[x] = v;
}

// Sub-pixel blocks with one, two, three and four set sub-pixels, left to right.
const std::vector<std::string> kLevels = {
    "#.######",
    "....#.##",
};

// Each 2 x 2 block of kLevels becomes one window pixel, so columns 0 to 3 show one to four set
// sub-pixels. The expected values follow text + (background - text) * weight / 256 with weights
// 144, 96, 48 and 0: black on 200 at level 2 gives 200 * 96 / 256 = 75, white on 100 gives 255 -
// 155 * 96 / 256 = 197.
TEST(AntiAliasing, EachCoverageLevelKeepsItsWeightOfTheBackground) {
  TextRun run;
  run.fonts->custom[U'A'] = BoxFontLibrary::Picture(kLevels, 8);
  run.Start(std::string(R"(
      create_window 5, 0, 0, 0, 8, 4, 0, 0
      _set_window_color 5, 24
      create_window 6, 0, 0, 0, 8, 4, 0, 0
      _set_palette 7, 0, 0, 0
      _set_palette 8, 255, 255, 255
      _set_font 16, 2
  )") + kIdle);
  run.Ticks(1);
  Engine& e = run.e();
  ASSERT_EQ(e.text.anti_alias, 1);

  struct Case {
    int color;           // palette index of the text
    uint8_t background;  // every channel
    const char* expected[4];
  };
  const Case cases[] = {
      {7, 200, {"112,112,112", "75,75,75", "37,37,37", "0,0,0"}},
      // Toward a lighter text colour the weight rule truncates toward zero.
      {8, 100, {"168,168,168", "197,197,197", "226,226,226", "255,255,255"}},
  };
  for (const Case& c : cases) {
    // Blending reads the pixels already there, so the background has to be restored before each
    // colour.
    Fill24(run.surface(5), c.background);
    Reg(e, kTextColorRegister) = c.color;
    DrawChar(e, 5, "A", 0, 0, false);
    for (int level = 0; level < 4; ++level) {
      EXPECT_EQ(Bgr(run.surface(5), level, 0), c.expected[level]) << "colour " << c.color << " level " << level + 1;
    }
    EXPECT_EQ(Bgr(run.surface(5), 0, 1), std::to_string(c.background) + "," + std::to_string(c.background) + "," +
                                              std::to_string(c.background));  // pattern 0 leaves the pixel
  }

  // An 8-bit window blends nothing: the upper right sub-pixel of each block decides.
  Reg(e, kTextColorRegister) = 9;
  DrawChar(e, 6, "A", 0, 0, false);
  // The upper right sub-pixels are columns 1, 3, 5 and 7 of the first row of kLevels: one clear,
  // three set.
  EXPECT_EQ(run.Rows(0, 0, 4, 1, 9, 6), std::vector<std::string>{".###"});
}

// Index 0 reads the anti-alias mode and the following indices read the weights of the levels.
// Levels 1 and 3 are changed while level 2 keeps 96, which shows that a set touches one level
// only.
TEST(AntiAliasing, TheMesLibSetsAndReadsTheWeightsOfALevel) {
  TextRun run;
  run.fonts->custom[U'A'] = BoxFontLibrary::Picture(kLevels, 8);
  run.Start(std::string(R"(
      create_window 5, 0, 0, 0, 8, 4, 0, 0
      _set_window_color 5, 24
      _set_palette 7, 0, 0, 0
      _let R1017, 7
      _set_font 16, 2
      _set_anti_alias 1, 200
      _set_anti_alias 3, 128
      _set_anti_alias 5, 1                 ; no such level: nothing
      _get_anti_alias R10, 0
      _get_anti_alias R11, 1
      _get_anti_alias R12, 2
      _get_anti_alias R13, 3
      _let R14, 77
      _get_anti_alias R14, 9               ; nothing
  )") + kIdle);
  run.Ticks(1);
  EXPECT_EQ(run.reg(10), 1);
  EXPECT_EQ(run.reg(11), 200);
  EXPECT_EQ(run.reg(12), 96);
  EXPECT_EQ(run.reg(13), 128);
  // R14 was set to 77 beforehand, so an unchanged value proves that the read outside the levels
  // stores nothing.
  EXPECT_EQ(run.reg(14), 77);
  Fill24(run.surface(5), 200);
  DrawChar(run.e(), 5, "A", 0, 0, false);
  // Column 0 has one set sub-pixel and column 2 has three, so these two pixels use the two weights
  // that the script changed.
  EXPECT_EQ(Bgr(run.surface(5), 0, 0), "156,156,156");  // 200 x 200 / 256
  EXPECT_EQ(Bgr(run.surface(5), 2, 0), "100,100,100");  // 200 x 128 / 256
}

// The rightmost column of ink in the first row, or -1.
int RightmostInk(TextRun& run, int window, uint8_t ink) {
  // The scan runs on to the end of the row so that the last match wins. It reads one byte per
  // pixel and therefore suits 8-bit windows only.
  int right = -1;
  const Surface& s = run.surface(window);
  for (int x = 0; x < s.width; ++x)
    if (s.Row(0)[x] == ink) right = x;
  return right;
}

TEST(Bold, TextIsOnePixelWiderWhateverItsWidth) {
  // Widths 8, 16 and 24 end on a multiple of eight, so the extra bold column starts a new group of
  // eight; the other widths keep it inside a group. For width 8 the last inked column goes from 7
  // to 8 and the measured width is 9.
  for (int width : {5, 7, 8, 9, 15, 16, 24}) {
    TextRun run;
    run.fonts->custom[U'A'] = BoxFontLibrary::Picture({std::string(width, '#')}, width);
    run.Start(std::string("create_window 5, 0, 0, 0, 48, 4, 0, 0\n") + kIdle);
    run.Ticks(1);
    Engine& e = run.e();
    DrawChar(e, 5, "A", 0, 0, false);
    const int plain = RightmostInk(run, 5, 255);
    Reg(e, kTextStyleRegister) = 1;
    // The bold glyph is drawn over the plain one without clearing. That is enough here because
    // only the column to the right of the plain ink is examined.
    DrawChar(e, 5, "A", 0, 0, false);
    EXPECT_EQ(plain, width - 1);
    EXPECT_EQ(RightmostInk(run, 5, 255), width) << "a glyph " << width << " pixels wide";
    // Measured cells grow by the same column.
    EXPECT_EQ(MeasureChar(e, "A").w, width + 1);
  }
}

TEST(Bold, AntiAliasedTextSpreadsThreeSubPixels) {
  TextRun run;
  run.fonts->custom[U'A'] = BoxFontLibrary::Picture({"########", "########"}, 8);
  run.Start(std::string(R"(
      create_window 5, 0, 0, 0, 16, 4, 0, 0
      _set_window_color 5, 24
      _set_palette 7, 0, 0, 0
      _let R1017, 7
      _let R1020, 1
      _set_font 16, 2
  )") + kIdle);
  run.Ticks(1);
  Fill24(run.surface(5), 200);
  DrawChar(run.e(), 5, "A", 0, 0, false);
  // Sub-pixels 0-10 are set. The text rectangle of bold text is one pixel wider than its cell:
  // pixel 4 is full, and pixel 5, which would hold the third sub-pixel, lies outside it.
  EXPECT_EQ(Bgr(run.surface(5), 3, 0), "0,0,0");
  // The glyph itself ends at sub-pixel 7, in pixel 3. Pixel 4 is made of sub-pixels 8 and 9, which
  // only the bold spreading sets.
  EXPECT_EQ(Bgr(run.surface(5), 4, 0), "0,0,0");
  EXPECT_EQ(Bgr(run.surface(5), 5, 0), "200,200,200");
  // With a character spacing of one pixel the cell reaches it: two of its four sub-pixels.
  Reg(run.e(), kCharSpacingRegister) = 1;
  // Without a refill the second draw would blend with the result of the first.
  Fill24(run.surface(5), 200);
  DrawChar(run.e(), 5, "A", 0, 0, false);
  // Pixel 5 is made of sub-pixels 10 and 11, and 10 is set in both rows. Two of four is level 2:
  // 200 * 96 / 256 = 75.
  EXPECT_EQ(Bgr(run.surface(5), 5, 0), "75,75,75");
}

TEST(Gaiji, GlyphsComeFromTheStripCentredInTheFullWidthCell) {
  TextRun run;
  // Window 4 holds the strip's source: glyph 0 its top and bottom rows, glyph 17 (on the second
  // row of cells) one pixel.
  run.Start(std::string(R"(
      create_window 4, 0, 0, 0, 256, 32, 0, 0
      create_window 5, 0, 0, 0, 64, 32, 0, 0
      _cls 0, 1, 4, 0, 0, 16, 1
      _cls 0, 1, 4, 0, 15, 16, 1
      _cls 0, 1, 4, 19, 21, 1, 1
      _load_gaiji 4
  )") + kIdle);
  run.Ticks(1);
  Engine& e = run.e();
  ASSERT_TRUE(e.text.gaiji_loaded);
  // The second byte counts glyphs from 0x9F, so 0xB0 is glyph 17. The byte 0x40 lies below that
  // start.
  const std::string glyph0 = "\xEB\x9F", glyph17 = "\xEB\xB0", outside = "\xEB\x40";

  struct Case {
    int font;
    std::string code;
    int x, y;  // where the glyph's ink starts in the cell, or -1 for none
  };
  // The source window is 256 pixels wide and holds 16 cells to a row, so glyph 17 is the second
  // cell of the second row. Its pixel at (19, 21) is (19 - 16, 21 - 16) = (3, 5) within the cell.
  const Case cases[] = {
      {16, glyph0, 0, 0},
      {20, glyph0, 2, 2},     // (20 - 16) / 2
      {12, glyph0, -1, -1},   // a full-width space below 16 pixels draws no gaiji
      {16, outside, -1, -1},  // outside the table: an empty full-width cell
      {16, glyph17, 3, 5},
  };
  for (const Case& c : cases) {
    SelectMessageFont(e, c.font, 0, Sjis("ＭＳ ゴシック"));
    // Ink left from the previous case would be found first by the scan below.
    run.surface(5).pixels.assign(run.surface(5).pixels.size(), 0);
    DrawChar(e, 5, c.code, 0, 0, false);
    int first_x = -1, first_y = -1;
    // The scan goes row by row and stops after the first row with ink. If there is none, both
    // values stay -1, which is what the cases without a glyph expect.
    for (int y = 0; y < 32 && first_y < 0; ++y)
      for (int x = 0; x < 64; ++x)
        if (run.pixel(x, y, 5) == 255) {
          first_x = x;
          first_y = y;
          break;
        }
    EXPECT_EQ(first_x, c.x) << "font " << c.font;
    EXPECT_EQ(first_y, c.y) << "font " << c.font;
    // The width is checked for the codes that draw nothing too: text after them must still advance
    // by a full cell.
    EXPECT_EQ(MeasureChar(e, c.code).w, c.font) << "a gaiji code takes a full-width cell";
  }
  // Glyph 0 at 16 pixels: its bottom row fills the cell's width, its second row is empty.
  SelectMessageFont(e, 16, 0, Sjis("ＭＳ ゴシック"));
  run.surface(5).pixels.assign(run.surface(5).pixels.size(), 0);
  DrawChar(e, 5, glyph0, 0, 0, false);
  EXPECT_EQ(run.Rows(0, 15, 17, 1, 255, 5), std::vector<std::string>{"################."});
  EXPECT_EQ(run.Rows(0, 1, 17, 1, 255, 5), std::vector<std::string>{"................."});
}

TEST(Gaiji, InAntiAliasModeAGlyphCoversEightByEightPixelsInTheMiddleOfItsCell) {
  TextRun run;
  run.Start(std::string(R"(
      create_window 4, 0, 0, 0, 16, 16, 0, 0
      create_window 5, 0, 0, 0, 32, 32, 0, 0
      _set_window_color 5, 24
      _cls 0, 1, 4, 0, 0, 16, 16
      _load_gaiji 4
      _set_palette 7, 0, 0, 0
      _let R1017, 7
      _set_font 16, 2
  )") + kIdle);
  run.Ticks(1);
  Fill24(run.surface(5), 200);
  DrawChar(run.e(), 5, "\xEB\x9F", 0, 0, false);
  // A pixel turns fully black only if all four of its sub-pixels are set, so partly covered pixels
  // would not be counted.
  int covered = 0, first = -1;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      if (Bgr(run.surface(5), x, y) == "0,0,0") {
        ++covered;
        if (first < 0) first = y * 16 + x;
      }
  EXPECT_EQ(covered, 64);
  // The 16 x 16 glyph is used as sub-pixels and so shrinks to 8 x 8 pixels. Centred in a 16-pixel
  // cell it leaves (16 - 8) / 2 = 4 pixels on each side, which puts the first black pixel at (4,
  // 4).
  EXPECT_EQ(first, 4 * 16 + 4);
}

TEST(MessageFont, TheFitLoopShrinksTheFontAndFallsBackToGothic) {
  TextRun run;
  run.fonts->extra_rows["Tall"] = 2;        // fits once its size is two below the request
  run.fonts->extra_rows["ＭＳ 明朝"] = 100;  // never fits
  run.Start(std::string(kIdle));
  run.Ticks(1);
  Engine& e = run.e();
  using Opened = std::vector<std::pair<std::string, int>>;

  run.fonts->opened.clear();
  SelectMessageFont(e, 10, 0, "Tall");
  // With two extra rows the cell heights are 12, 11 and 10, and 10 is the first that fits the
  // requested 10.
  EXPECT_EQ(run.fonts->opened, (Opened{{"Tall", 10}, {"Tall", 9}, {"Tall", 8}}));

  run.fonts->opened.clear();
  // Once size 1 has failed as well, the Gothic face is opened at the size first asked for, not at
  // the size reached by shrinking. Face names go in as Shift-JIS, while the font library is asked
  // in UTF-8.
  SelectMessageFont(e, 3, 0, Sjis("ＭＳ 明朝"));
  EXPECT_EQ(run.fonts->opened, (Opened{{"ＭＳ 明朝", 3}, {"ＭＳ 明朝", 2}, {"ＭＳ 明朝", 1}, {"ＭＳ ゴシック", 3}}));
  EXPECT_EQ(e.text.message_font.cached->pixels(), 3);
  // The state keeps the face and size that were requested even though the cached font is the
  // Gothic one, so code that needs the real font must look at the cached entry.
  EXPECT_EQ(e.text.message_font.size, 3);
  EXPECT_EQ(e.text.message_font.face, Sjis("ＭＳ 明朝"));

  // Anti-aliased, the font is made at twice the size; measured cells are halved again.
  SelectMessageFont(e, 20, 1, Sjis("ＭＳ ゴシック"));
  EXPECT_EQ(e.text.message_font.cached->pixels(), 40);
  EXPECT_EQ(MeasureChar(e, Sjis("あ")), (Extent{20, 20}));
  // Falling back to the Gothic face is silent; no message box appears as long as some font fits.
  EXPECT_TRUE(run.Boxes().empty());

  // A face already opened at a size is not opened again.
  run.fonts->opened.clear();
  // This request walks through sizes 10, 9 and 8 again. The list stays empty, so the sizes that
  // did not fit are remembered as well as the one that did.
  SelectMessageFont(e, 10, 0, "Tall");
  EXPECT_TRUE(run.fonts->opened.empty());
}

TEST(MessageFont, NoFaceFitsAtAllWarns) {
  TextRun run;
  // This has to be set before Start, because the start-up font is selected there and the Gothic
  // face is the last resort.
  run.fonts->extra_rows["ＭＳ ゴシック"] = 100;
  run.Start(std::string(kIdle));
  ASSERT_EQ(run.Boxes().size(), 1u);  // the start-up font already
  EXPECT_NE(run.Boxes()[0].find("フォントが選べません"), std::string::npos) << run.Boxes()[0];
}

TEST(MessageFont, SetFontKindsAndAnUnknownKind) {
  TextRun run;
  run.Start(std::string(R"(
      _set_font 20, 3
      _get_anti_alias R10, 0
      _set_font 18
      _get_anti_alias R11, 0
      _set_font 30, 4                      ; selects nothing
  )") + kIdle);
  run.Ticks(1);
  EXPECT_EQ(run.reg(10), 1);
  EXPECT_EQ(run.reg(11), 0);
  // Size 18 is still in force, so the unknown kind with size 30 left the earlier selection alone.
  EXPECT_EQ(run.e().text.message_font.size, 18);
  EXPECT_EQ(run.e().text.message_font.face, Sjis("ＭＳ ゴシック"));
  // Start-up opens fonts too, so only the last two entries belong to the script. Kind 3 asks for
  // 20 and opens the Mincho face at 40 because it is anti-aliased; the call without a kind opens
  // the Gothic face at 18.
  const std::vector<std::pair<std::string, int>> tail(run.fonts->opened.end() - 2, run.fonts->opened.end());
  EXPECT_EQ(tail, (std::vector<std::pair<std::string, int>>{{"ＭＳ 明朝", 40}, {"ＭＳ ゴシック", 18}}));
}

TEST(FontList, EnumerationLeavesOutTheBuiltInFacesAndLooksNamesUp) {
  TextRun run;
  run.fonts->families = {"ＭＳ ゴシック", "@Vertical", "IPAゴシック", "TestMono"};
  run.Start(std::string(R"(
      _enum_fonts
      _let R10, 99
      _get_font_name R10, 1, 3
      _find_font R11, 3
      _let R12, 99
      _get_font_name R12, 2, 4             ; n = the list's length
      _find_font R13, 4
      _get_font_name R14, -1, 4
  )") + kIdle);
  run.Ticks(1);
  // Two of the four families are left out, which makes TestMono index 1, and names are stored in
  // Shift-JIS. Index 2 equals the length and is already out of range.
  EXPECT_EQ(run.e().text.font_list, (std::vector<std::string>{Sjis("IPAゴシック"), "TestMono"}));
  EXPECT_EQ(run.reg(10), 0);
  EXPECT_EQ(run.reg(11), 1);
  EXPECT_EQ(run.reg(12), -1);
  EXPECT_EQ(run.reg(13), -1);  // string register 4 stayed empty
  EXPECT_EQ(run.reg(14), -1);
}

TEST(PlainText, DrawsInAnRgbColourAndStoresItsExtent) {
  TextRun run;
  run.Start(std::string(R"(
      create_window 5, 0, 0, 0, 40, 20, 0, 0
      _set_window_color 5, 24
      _plain_font 12, 1
      _plain_text_quiet 5, 2, 3, 0x0000FF, R10, R11, "Aあ"
  )") + kIdle);
  run.Ticks(1);
  // The stored width is the text's own, 6 for the half-width and 12 for the full-width character;
  // the starting x of 2 is not part of it.
  EXPECT_EQ(run.reg(10), 6 + 12);
  EXPECT_EQ(run.reg(11), 12);
  EXPECT_EQ(Bgr(run.surface(5), 2, 3), "0,0,255");   // red: the low byte of the colour
  EXPECT_EQ(Bgr(run.surface(5), 7, 3), "0,0,0");     // the gap right of the half-width block
  EXPECT_EQ(Bgr(run.surface(5), 8, 3), "0,0,255");
  EXPECT_EQ(Bgr(run.surface(5), 1, 3), "0,0,0");
}

TEST(MessageFont, MesLibMembersChooseFacesAtTheCurrentSize) {
  TextRun run;
  run.Start(std::string(R"(
      _mes_font_face 1
      _mes_font 20, 1, "Test$A5"
      _mes_font_name "Other"
      _mes_font_face 5                     ; selects nothing
      _plain_font 12, 7
  )") + kIdle);
  // The script first runs in the tick below, so setting register 5 here is early enough for "$A5"
  // in the face name to become 3.
  Reg(run.e(), 5) = 3;
  // Drops the fonts opened at start-up, so that the list holds only what the script's calls open.
  run.fonts->opened.clear();
  run.Ticks(1);
  using Opened = std::vector<std::pair<std::string, int>>;
  // Calls that give only a face keep the current size and mode: the first opens at 16, and "Other"
  // inherits 20 with anti-aliasing and opens at 40.
  EXPECT_EQ(run.fonts->opened, (Opened{{"ＭＳ 明朝", 16}, {"Test3", 40}, {"Other", 40}, {"", 12}}));
  EXPECT_EQ(run.e().text.anti_alias, 1);
  // The plain font's size of 12 is kept apart from the message font.
  EXPECT_EQ(run.e().text.message_font.size, 20);
}

TEST(StringDraw, DecorationsSpacingAndVerticalWriting) {
  TextRun run;
  run.Start(std::string("create_window 5, 0, 0, 0, 40, 40, 0, 0\n") + kIdle);
  run.Ticks(1);
  Engine& e = run.e();
  auto clear = [&] { run.surface(5).pixels.assign(run.surface(5).pixels.size(), 0); };

  DrawString(e, 5, "AB", 0, 0);
  EXPECT_EQ(run.Rows(0, 0, 17, 1, kInkForTests, 5), std::vector<std::string>{"#######.#######.."});
  EXPECT_EQ(MeasureString(e, "AB"), (Extent{16, 16}));

  // Bold with two pixels of spacing: one pixel more between the characters, all moved right
  // by half the spacing, each character one pixel wider.
  clear();
  Reg(e, kTextStyleRegister) = 1;
  Reg(e, kCharSpacingRegister) = 2;
  DrawString(e, 5, "AB", 0, 0);
  EXPECT_EQ(run.Rows(0, 0, 21, 1, kInkForTests, 5), std::vector<std::string>{".########...########."});
  // Each character takes 8 + 1 for bold + 2 for spacing = 11 pixels, so two take 22. The ink
  // starts at 1 and 12 because of the shift by half the spacing.
  EXPECT_EQ(MeasureString(e, "AB"), (Extent{22, 16}));

  // Vertical: top to bottom with the line spacing between the characters.
  clear();
  Reg(e, kTextStyleRegister) = 0;
  Reg(e, kCharSpacingRegister) = 0;
  Reg(e, kLineSpacingRegister) = 2;
  e.text.vertical = 1;
  DrawString(e, 5, "AB", 0, 0);
  std::string column;
  for (int y = 0; y < 38; ++y) column += run.pixel(0, y, 5) == kInkForTests ? '#' : '.';
  EXPECT_EQ(column, "." + std::string(15, '#') + "..." + std::string(15, '#') + "....");
  // Each character takes 16 + 2 = 18 pixels downwards, 36 for both. The ink is moved down by half
  // the spacing, so it starts at rows 1 and 19.
  EXPECT_EQ(MeasureString(e, "AB"), (Extent{8, 36}));
}

TEST(KanjiWindow, AFailureAsksRetryOrCancelAndCancelEndsStartUp) {
  Harness h;
  h.config = BuiltinConfig();
  (*h.config)[18].clear();
  (*h.config)[10] = "0";
  // "retry" makes the creation run and fail a second time, and "cancel" then gives up. That
  // accounts for two question boxes followed by the final start-up error.
  h.backend.SetAnswers({"retry", "cancel"});
  h.Run({0, 0, 4, 0});
  EXPECT_EQ(h.result.reason, EndReason::StartupFailed);
  const auto boxes = h.boxes();
  ASSERT_EQ(boxes.size(), 3u);
  for (int i = 0; i < 2; ++i) {
    EXPECT_NE(boxes[i].find("\twarning\tretrycancel\t"), std::string::npos) << boxes[i];
    EXPECT_NE(boxes[i].find("CreateKanjiWindowに失敗しました"), std::string::npos) << boxes[i];
  }
  EXPECT_NE(boxes[2].find("初期化に失敗しました(InitNext)"), std::string::npos) << boxes[2];
}

// ---- the installed fonts ----

bool InstalledFontsPresent() { return ::access("/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf", R_OK) == 0; }

// Mixed kana, kanji, full-width and half-width characters.
const char* kMixed = "吾輩は猫である。名前はまだ無い。アイウ、ABCxyz123「漢字」ｶﾀｶﾅ";

TEST(InstalledFonts, CellsFollowTheSizeAndCachedGlyphsGiveIdenticalPixels) {
  if (!InstalledFontsPresent()) GTEST_SKIP() << "the IPA fonts are not installed";
  for (int size : {16, 24}) {
    TextRun run;
    run.Start("create_window 5, 0, 0, 0, 64, 32, 0, 0\n" + std::string(kIdle), false);
    run.Ticks(1);
    Engine& e = run.e();
    SelectMessageFont(e, size, 0, Sjis("ＭＳ ゴシック"));
    EXPECT_EQ(e.text.message_font.cached->pixels(), size) << "the first size tried fits";
    EXPECT_EQ(MeasureChar(e, Sjis("亜")), (Extent{size, size}));
    EXPECT_EQ(MeasureChar(e, "A").h, size);

    const std::string kanji = Sjis("鬱");
    DrawChar(e, 5, kanji, 0, 0, false);
    const std::vector<uint8_t> first = run.surface(5).pixels;
    // Taken after the first draw, so that the glyph's one rasterisation is already counted and any
    // further one would show.
    const uint64_t rasterised = e.text.message_font.cached->rasterised();
    // The window is emptied so that equal pixels can come only from the second draw.
    run.surface(5).pixels.assign(first.size(), 0);
    DrawChar(e, 5, kanji, 0, 0, false);
    EXPECT_EQ(run.surface(5).pixels, first);
    EXPECT_EQ(e.text.message_font.cached->rasterised(), rasterised) << "a drawn glyph is not rasterised again";
    // Guards against two blank drawings passing as identical.
    EXPECT_NE(std::count(first.begin(), first.end(), 255), 0);
  }
}

TEST(InstalledFonts, RenderedTextStaysInsideItsMeasuredBox) {
  if (!InstalledFontsPresent()) GTEST_SKIP() << "the IPA fonts are not installed";
  for (int size : {16, 24}) {
    for (int anti_alias : {0, 1}) {
      TextRun run;
      run.Start(std::string(kIdle), false);
      run.Ticks(1);
      Engine& e = run.e();
      TextState& t = e.text;
      SelectMessageFont(e, size, anti_alias, Sjis("ＭＳ ゴシック"));
      const std::string text = Sjis(kMixed);
      int sum = 0;
      for (size_t i = 0; i < text.size();) {
        size_t length;
        // The call reports how many bytes the character takes. Stepping by that length keeps
        // two-byte characters whole.
        SjisCodeAt(text, i, &length);
        sum += MeasureText(t, text.substr(i, length)).w;
        i += length;
      }
      const Extent rendered = RenderHorizontal(t, text, 0, false);
      // The width of the whole text equals the sum of its characters measured alone, so nothing is
      // added or removed between neighbours.
      EXPECT_EQ(rendered.w, sum) << "size " << size;
      EXPECT_EQ(rendered.w, MeasureText(t, text).w);
      EXPECT_EQ(rendered.h, size);
      // Every painted pixel lies inside the box, and the last character reaches near its end.
      const int scale = anti_alias ? 2 : 1;
      // In anti-alias mode the mask holds two sub-pixels per pixel each way, so the box's limits
      // are doubled before comparing.
      int right = -1;
      for (int y = 0; y < t.kanji.height; ++y)
        for (int x = 0; x < t.kanji.width; ++x)
          if (t.kanji.Test(x, y) && x < t.painted_w && y < t.painted_h) right = std::max(right, x);
      EXPECT_LT(right, rendered.w * scale);
      // The text ends in a half-width character whose ink need not touch its cell's edge, so the
      // check allows a gap of up to one full-width cell.
      EXPECT_GT(right, (rendered.w - size) * scale);
    }
  }
}

TEST(InstalledFonts, LinesAdvanceByTheCellHeight) {
  if (!InstalledFontsPresent()) GTEST_SKIP() << "the IPA fonts are not installed";
  for (int size : {16, 24}) {
    TextRun run;
    run.Start("_set_font " + std::to_string(size) + R"(
        _mes_area 0, 0, 0, 800, 600
        _mes 0, "あ/い/う"
        _get_window_value R10, 0, 12
    )" + kIdle, false);
    run.Ticks(1);
    // Two line breaks from the top of the area at y = 0 put the cursor at twice the cell height.
    // Its x is one full-width cell, for the last character.
    EXPECT_EQ(run.reg(10), 2 * size);
    EXPECT_EQ(run.window(0).cursor_x, size);
  }
}

}  // namespace
}  // namespace qelta::test

namespace qelta::test {
namespace {

// The stamps against a plain loop over every pixel, at random places that cross every edge of
// the surface and of the painted part of the mask.
TEST(Stamp, MatchesAPixelByPixelReferenceWhereverItIsClipped) {
  // A fixed seed gives the same sequence on every run, so a reported trial number can be
  // reproduced.
  uint32_t seed = 12345;
  auto next = [&seed](int n) {
    // Unsigned arithmetic makes the wrap-around well defined. The low eight bits are dropped
    // because they repeat after short periods in this kind of generator. The result lies in 0 to n
    // - 1, and n must not be zero.
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 8) % static_cast<uint32_t>(n));
  };
  OneBitMask mask;
  ASSERT_TRUE(CreateMask(mask, 64, 40));
  for (uint8_t& b : mask.bits) b = static_cast<uint8_t>(next(256));
  std::array<uint8_t, 16> weights{};
  // The weight depends on the number of set sub-pixels: 255, 195, 135, 75 and 15 for none to four.
  // All of them fit a byte.
  for (unsigned p = 0; p < 16; ++p) weights[p] = static_cast<uint8_t>(255 - 60 * std::popcount(p));
  for (int trial = 0; trial < 400; ++trial) {
    for (int color : {8, 24}) {
      Surface s;
      s.width = 1 + next(30);
      s.height = 1 + next(20);
      s.color = color;
      s.stride = DibWidth(s.width) * color / 8;
      s.pixels.resize(static_cast<size_t>(s.stride) * s.height);
      for (uint8_t& b : s.pixels) b = static_cast<uint8_t>(next(256));
      Surface reference = s;
      // The painted size ranges up to 69 x 44 while the mask is 64 x 40, so either one can be the
      // limit, and zero occurs too.
      const MaskArea area{&mask, next(70), next(45)};
      // The position runs from -20 to 29 and from -10 to 19, and width or height may be zero.
      // Stamps therefore cross the edges, miss the surface or are empty.
      const int x = next(50) - 20, y = next(30) - 10, w = next(40), h = next(30);
      const StampColor c{static_cast<uint8_t>(next(256)), {uint8_t(next(256)), uint8_t(next(256)), uint8_t(next(256))}};
      const bool anti_alias = trial % 2;
      // Anything beyond the painted part or the mask counts as clear. The bounds are tested first,
      // so Test is never called with coordinates outside the mask.
      auto bit = [&](int mx, int my) {
        return mx < std::min(area.painted_w, mask.width) && my < std::min(area.painted_h, mask.height) &&
               mask.Test(mx, my);
      };
      for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i) {
          const int px = x + i, py = y + j;
          // Clipping skips the surface pixel but not the mask position: with x = -3, surface
          // column 0 takes mask column 3.
          if (px < 0 || py < 0 || px >= s.width || py >= s.height) continue;
          uint8_t* p = reference.Row(py) + (color == 8 ? px : 3 * px);
          if (!anti_alias) {
            if (!bit(i, j)) continue;
            if (color == 8) p[0] = c.index;
            else std::memcpy(p, c.bgr.data(), 3);
            continue;
          }
          if (color == 8) {
            // An 8-bit surface holds palette indices, which cannot be blended, so the upper right
            // sub-pixel alone decides.
            if (bit(2 * i + 1, 2 * j)) p[0] = c.index;
            continue;
          }
          // The bits are upper left 1, upper right 2, lower left 4 and lower right 8; the shifts
          // bind tighter than the ors. This order must match the index into weights.
          const unsigned pattern = bit(2 * i, 2 * j) | bit(2 * i + 1, 2 * j) << 1 | bit(2 * i, 2 * j + 1) << 2 |
                                   bit(2 * i + 1, 2 * j + 1) << 3;
          if (!pattern) continue;
          // The difference is signed and the division truncates toward zero. Text 255 on 100 with
          // weight 195 gives -155 * 195 / 256 = -118 and so 137; an arithmetic shift would round
          // down to -119 and give 136.
          for (int k = 0; k < 3; ++k) p[k] = static_cast<uint8_t>(c.bgr[k] + (p[k] - c.bgr[k]) * weights[pattern] / 256);
        }
      if (anti_alias) StampAntiAliased(s, area, x, y, w, h, c, weights);
      else StampPlain(s, area, x, y, w, h, c);
      // The whole buffers are compared, including the random padding at the end of each row, so a
      // write past the width is noticed as well.
      ASSERT_EQ(s.pixels, reference.pixels) << "trial " << trial << " colour " << color;
    }
  }
}

}  // namespace
}  // namespace qelta::test

namespace qelta::test {
namespace {

TEST(InstalledFonts, TheLibraryMapsTheGamesFacesAndListsFixedPitchFaces) {
  if (::access("/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf", R_OK) != 0) GTEST_SKIP() << "no IPA fonts";
  const auto library = MakeSystemFontLibrary({{"Broken", "/nonexistent/font.ttf"}});
  auto glyph = [&](std::string_view face) {
    std::unique_ptr<FontFace> f = library->Open(face, 24);
    GlyphImage g;
    // A null face fails the expectation without being dereferenced, and the empty image then goes
    // on to the comparisons.
    EXPECT_TRUE(f && f->Render(U'永', &g)) << face;
    EXPECT_EQ(f ? f->CellHeight() : 0, 24) << face;
    return g.bits;
  };
  const auto gothic = glyph("ＭＳ ゴシック"), mincho = glyph("ＭＳ 明朝");
  EXPECT_NE(gothic, mincho);
  EXPECT_EQ(glyph("a face nobody has"), gothic) << "unknown faces fall back to the Gothic face";
  // A face mapped to a file that cannot be opened yields null. It does not fall back to the Gothic
  // face as an unknown name does.
  EXPECT_EQ(library->Open("Broken", 16), nullptr);
  const auto families = library->FixedPitchJapaneseFamilies();
  EXPECT_NE(std::find(families.begin(), families.end(), "IPAゴシック"), families.end());
  EXPECT_EQ(std::find(families.begin(), families.end(), "IPAPGothic"), families.end()) << "proportional";
}

}  // namespace
}  // namespace qelta::test
