/*
 * Checks line drawing on two levels: DrawSegment on bare surfaces, and the line opcodes in scripts
 * that run in an engine. For the first, Blank makes a zeroed surface, Draw puts one segment on it
 * and Lit returns the touched pixels as a set, so drawing order does not matter. The script tests
 * look at the presented picture or at a window's own bytes. A final fixture test compares a keyed
 * copy before and after the use_mmx setting is cleared.
 */
#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "graphics/blit.h"
#include "graphics/lines.h"
#include "graphics_fixture.h"
#include "support/asm.h"
#include "support/engine_harness.h"

namespace qelta::test {
namespace {

using Points = std::set<std::pair<int, int>>;

Surface Blank(int w, int h, int color) {
  Surface s;
  s.width = w;
  s.height = h;
  s.color = color;
  // The stride counts bytes of the stored width, not the visible one: a stored width of 8 in 24
  // bits gives 8 x 24 / 8 = 24.
  s.stride = DibWidth(w) * color / 8;
  s.pixels.assign(size_t(s.stride) * h, 0);
  return s;
}

// Only the first byte of a pixel is tested. That suffices for the 8-bit surfaces of Draw, but in
// 24 bits it would see blue alone.
Points Lit(const Surface& s) {
  Points out;
  for (int y = 0; y < s.height; ++y)
    for (int x = 0; x < s.width; ++x)
      if (s.Row(y)[x * s.BytesPerPixel()]) out.insert({x, y});
  return out;
}

Points Draw(int w, int h, Segment g) {
  Surface s = Blank(w, h, 8);
  DrawSegment(s, g, LineColorOf(1));
  return Lit(s);
}

// Both end points belong to the line, and halves on the minor axis round down: from (0, 0) to (4,
// 2), x 1 gives y 0.5 and stays on row 0, while x 3 gives 1.5 and stays on row 1.
TEST(Lines, StepsAndClipsAsSpecified) {
  struct Case {
    const char* what;
    int w, h;
    Segment g;
    Points want;
  } cases[] = {
      {"one point", 8, 8, {3, 3, 3, 3}, {{3, 3}}},
      {"shallow slope", 8, 8, {0, 0, 4, 2}, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}},
      {"steep slope", 8, 8, {0, 0, 2, 4}, {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {2, 4}}},
      {"diagonal upward", 8, 8, {0, 3, 3, 0}, {{0, 3}, {1, 2}, {2, 1}, {3, 0}}},
      {"vertical upward", 8, 8, {2, 5, 2, 3}, {{2, 3}, {2, 4}, {2, 5}}},
      {"left end clipped", 20, 8, {-10, 5, 10, 5},
       {{0, 5}, {1, 5}, {2, 5}, {3, 5}, {4, 5}, {5, 5}, {6, 5}, {7, 5}, {8, 5}, {9, 5}, {10, 5}}},
      {"right end clipped", 4, 4, {2, 1, 9, 1}, {{2, 1}, {3, 1}}},
      // x clipped first: (-4, 0) moves to (0, 2); then y: (0, 2) .. (4, 4) with y 4 beyond a
      // 4-row window moves to (2, 3).
      {"both axes clipped", 8, 4, {-4, 0, 4, 4}, {{0, 2}, {1, 2}, {2, 3}}},
      {"wholly left", 8, 8, {-5, 0, -1, 7}, {}},
      {"wholly below", 8, 8, {0, 8, 7, 20}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Draw(c.w, c.h, c.g), c.want) << c.what;
}

TEST(Lines, HugeCoordinatesClipWithoutOverflow) {
  // The products of the clipping exceed 32 bits.
  const Points p = Draw(16, 16, {-2000000000, 8, 2000000000, 8});
  // The x distance alone is 4,000,000,000, beyond a signed 32-bit integer, yet the line must still
  // cover the 16 pixels of row 8.
  EXPECT_EQ(p.size(), 16u);
  EXPECT_TRUE(p.count({0, 8}) && p.count({15, 8}));
  const Points q = Draw(16, 16, {-2000000000, -2000000000, 2000000000, 2000000000});
  EXPECT_TRUE(q.count({0, 0}) && q.count({15, 15}));
  // Clipping must keep the slope at exactly 1; an error on one axis would show up as a pixel off
  // the diagonal.
  for (auto [x, y] : q) EXPECT_EQ(x, y);
}

TEST(Lines, HorizontalLineCoversTheSamePixelsEitherWay) {
  Surface a = Blank(16, 4, 24), b = Blank(16, 4, 24);
  DrawSegment(a, {2, 1, 12, 1}, LineColorOf(0x00FF00));
  DrawSegment(b, {12, 1, 2, 1}, LineColorOf(0x00FF00));
  EXPECT_EQ(a.pixels, b.pixels);
  // Pixels are stored as blue, green, red, so x 2 occupies bytes 6 to 8 and green is byte 7.
  EXPECT_EQ(a.Row(1)[3 * 2 + 1], 0xFF);  // green
  EXPECT_EQ(a.Row(1)[3 * 2], 0);
}

TEST(LineScripts, LinesDrawPresentAndRefuseTheOtherDepth) {
  Harness h;
  h.Run(Asm(R"(
      _set_window_color 0, 24
      _lines24 0, 0x0000FF, 0, 0, 3, 0, 0, 2, 3, 2    ; two red lines
      _line24 0, 0x00FF00, 0, 4, 3, 4                  ; green
      _line8 0, 7, 0, 6, 3, 6                          ; the 8-bit form: refused
      _line24_quiet 0, 0xFF0000, 0, 7, 3, 7            ; drawn, not presented
      _polyline24 0, 0xFFFFFF, 5, 5, 7, 3, 9, 5, 11    ; a fifth value left over is ignored
      _end
  )"));
  const Picture& p = h.backend.presented();
  auto at = [&](int x, int y) { return p.pixels[size_t(y) * p.width + x]; };
  EXPECT_EQ(at(0, 0), 0xFF0000u);
  EXPECT_EQ(at(3, 2), 0xFF0000u);
  EXPECT_EQ(at(2, 4), 0x00FF00u);
  EXPECT_EQ(at(1, 6), 0u);
  // The polyline presented later shows only its own area, so this quietly drawn row stays dark on
  // the screen.
  EXPECT_EQ(at(1, 7), 0u);
  // The polyline goes up and then down again.
  EXPECT_EQ(at(5, 5), 0xFFFFFFu);
  EXPECT_EQ(at(6, 4), 0xFFFFFFu);
  EXPECT_EQ(at(7, 3), 0xFFFFFFu);
  EXPECT_EQ(at(8, 4), 0xFFFFFFu);
  EXPECT_EQ(at(9, 5), 0xFFFFFFu);
  EXPECT_EQ(at(10, 6), 0u);
  EXPECT_TRUE(h.boxes().empty());
}

TEST(LineScripts, TwentyFourBitFormsLeaveAnEightBitWindowAlone) {
  Harness h;
  std::vector<uint8_t> pixels;
  h.at_end = [&](Engine& e) { pixels = SurfaceOf(e, 1)->pixels; };
  h.Run(Asm(R"(
      create_window 1, 0, 0, 0, 8, 2, 0, 0
      _line24 1, 0xFFFFFF, 0, 0, 7, 0
      _lines24_quiet 1, 0xFFFFFF, 0, 1, 7, 1
      _end
  )"));
  // A new window has 8 bits per pixel, so 8 x 2 pixels are 16 bytes, and they must still be zero.
  EXPECT_EQ(pixels, std::vector<uint8_t>(16, 0));
}

TEST(LineScripts, PolylineKeepsAtMost64Points) {
  Harness h;
  // 70 points along row 1 from x 0 to 69: only the first 64 points are kept.
  std::string points;
  for (int i = 0; i < 70; ++i) points += ", " + std::to_string(i) + ", 1";
  h.Run(Asm("_set_window_color 0, 24\n_polyline24 0, 0xFFFFFF" + points + "\n_end\n"));
  const Picture& p = h.backend.presented();
  EXPECT_EQ(p.pixels[size_t(1) * p.width + 63], 0xFFFFFFu);
  // The points are one pixel apart, so the last lit pixel marks the last point kept: x 63 is the
  // 64th.
  EXPECT_EQ(p.pixels[size_t(1) * p.width + 64], 0u);
}

class MmxSwitch : public GraphicsFixture {};

TEST_F(MmxSwitch, KeyedCopyGivesTheSamePixelsWithTheSwitchOff) {
  Make(1, 0, 16, 8, 8);
  Make(2, 0, 16, 8, 8);
  Make(3, 0, 16, 8, 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x) {
      P8(1, x, y) = uint8_t((x * 7 + y * 3) % 5);
      // The source holds values 0 to 4, so a 9 left in a destination marks a pixel that the key
      // skipped.
      P8(2, x, y) = P8(3, x, y) = 9;
    }
  Copy(e(), 0, 2, false, At{1, 0, 0}, 16, 8, At{2, 0, 0}, false);
  // This has to come between the two copies, so that only the second runs with the switch off.
  e().graphics.use_mmx = 0;
  Copy(e(), 0, 2, false, At{1, 0, 0}, 16, 8, At{3, 0, 0}, false);
  EXPECT_EQ(S(2).pixels, S(3).pixels);
  // These two pin the result itself, since equal windows could both be wrong: (0, 0) holds 0 and
  // is copied, while (0, 4) holds 12 % 5 = 2 and is skipped.
  EXPECT_EQ(P8(3, 0, 0), 0);
  EXPECT_EQ(P8(3, 0, 4), 9);  // index 2 is the key
}

}  // namespace
}  // namespace qelta::test
