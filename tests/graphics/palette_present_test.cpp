#include "graphics/blit.h"
#include "graphics/palette.h"
#include "graphics/present.h"
#include "graphics_fixture.h"

namespace qelta::test {
namespace {

using PalettePresent = GraphicsFixture;

TEST(Brightness, RuleAtTheEdges) {
  struct Case { int32_t level; uint32_t low, high; int channel; int x, expected; };
  const Case cases[] = {
      {256, 0, 0xFFFFFF, 0, 123, 123}, {255, 0, 0xFFFFFF, 2, 77, 77},  // unchanged
      {0, 0, 0xFFFFFF, 1, 200, 0},                                     // full toward black
      {511, 0, 0xFFFFFF, 0, 0, 254}, {511, 0, 0xFFFFFF, 0, 255, 255},   // toward white
      {600, 0, 0xFFFFFF, 0, 0, 254},                                   // above 511 counts as 511
      {128, 0, 0xFFFFFF, 0, 200, 100},  // d 127: k 127, (129 x 200) >> 8
      {384, 0, 0xFFFFFF, 1, 100, 177},  // d 128, white: 100 + (156 x 255 x 128) >> 16
      // The low colour's red byte (bits 0-7) is used for channel 2, blue (bits 16-23) for channel 0.
      {0, 0x0000FF, 0, 2, 0, 254}, {0, 0x0000FF, 0, 0, 90, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BrightChannel(c.level, c.low, c.high, c.channel, uint8_t(c.x)), c.expected)
        << "level " << c.level << " channel " << c.channel << " x " << c.x;
  }
}

TEST_F(PalettePresent, BrightnessAppliesToFlaggedFreeEntriesOnly) {
  SetEntry(e(), 5, 0x112233);    // a static entry
  SetEntry(e(), 100, 0x808080);
  e().graphics.palette.brightness_flags[101] = 0;
  SetEntry(e(), 101, 0x808080);
  Reg(e(), kPaletteLevelRegister) = 0;
  ApplyBrightness(e());
  const auto& d = e().graphics.palette.display;
  EXPECT_EQ(d[100], 0u);
  EXPECT_EQ(d[101], 0x808080u);  // flag 0: shown as set even at level 0
  EXPECT_EQ(d[5], 0x112233u);
  // Setting a flagged entry while dark derives it at once.
  SetEntry(e(), 102, 0xFFFFFF);
  EXPECT_EQ(d[102], 0u);
  EXPECT_EQ(e().graphics.palette.source[102], 0xFFFFFFu);
}

TEST_F(PalettePresent, EightBitScreenShowsThroughThePaletteAfterApply) {
  SetEntry(e(), 20, 0x102030);  // red 0x10, green 0x20, blue 0x30
  P8(0, 3, 2) = 20;
  PresentAll(e());
  // Before the apply the surface still has the old colour table.
  EXPECT_EQ(Shown(3, 2), 0u);
  ApplyPalette(e());
  EXPECT_EQ(Shown(3, 2), 0x102030u);
  // A fade works on the palette: the pixel memory stays the same index.
  Reg(e(), kPaletteTargetRegister) = 0;
  Reg(e(), kPaletteStepRegister) = 8;
  int steps = 0;
  while (!FadeDone(e()) && steps < 100) {
    FadeStep(e());
    ++steps;
  }
  EXPECT_EQ(steps, 32);
  EXPECT_EQ(Reg(e(), kPaletteLevelRegister), 0);
  EXPECT_EQ(Shown(3, 2), 0u);
  EXPECT_EQ(P8(0, 3, 2), 20);
}

TEST_F(PalettePresent, FadeStopsAtTheTargetAndWithStepZero) {
  Reg(e(), kPaletteTargetRegister) = 250;
  Reg(e(), kPaletteStepRegister) = 8;
  FadeStep(e());
  EXPECT_EQ(Reg(e(), kPaletteLevelRegister), 250);  // 256 - 8 would pass 250
  Reg(e(), kPaletteTargetRegister) = 0;
  Reg(e(), kPaletteStepRegister) = 0;
  FadeStep(e());
  EXPECT_EQ(Reg(e(), kPaletteLevelRegister), 250);
  EXPECT_TRUE(FadeDone(e()));
}

TEST_F(PalettePresent, SubWindowsAreCompositedAtTheirPlacesInStackingOrder) {
  SetEntry(e(), 30, 0x0000AA);
  SetEntry(e(), 31, 0x00BB00);
  SetEntry(e(), 32, 0xCC0000);
  ApplyPalette(e());
  Make(1, 1, 4, 2, 8, 2, 1);   // shown at (2, 1)
  Make(2, 1, 4, 2, 8, 4, 1);   // overlaps window 1 at x 4-5, same zorder: higher index on top
  Make(3, 1, 2, 2, 24, 5, 0, 5);  // zorder 5: above both
  Cls(e(), 0, 30, false, At{1, 0, 0}, 4, 2, true);
  Cls(e(), 0, 31, false, At{2, 0, 0}, 4, 2, true);
  Cls(e(), 0, 0x0000FF, true, At{3, 0, 0}, 2, 2, true);  // red
  EXPECT_EQ(Shown(1, 1), 0u);
  EXPECT_EQ(Shown(2, 1), 0x0000AAu);
  EXPECT_EQ(Shown(4, 2), 0x00BB00u);
  EXPECT_EQ(Shown(5, 1), 0xFF0000u);
  EXPECT_EQ(Shown(7, 2), 0x00BB00u);
  // Drawing into window 0 under the sub-windows leaves them on top.
  Cls(e(), 0, 32, false, At{0, 0, 0}, 16, 8, true);
  EXPECT_EQ(Shown(0, 0), 0xCC0000u);
  EXPECT_EQ(Shown(2, 1), 0x0000AAu);
  // Deleting a sub-window shows what lies under it.
  FreeWindow(e(), 2);
  EXPECT_EQ(Shown(7, 2), 0xCC0000u);
  EXPECT_EQ(Shown(4, 2), 0x0000AAu);
  // Moving one repaints both places.
  MoveSubWindow(e(), 1, 10, 5);
  EXPECT_EQ(Shown(2, 1), 0xCC0000u);
  EXPECT_EQ(Shown(10, 5), 0x0000AAu);
}

TEST_F(PalettePresent, OffScreenDrawingIsNotPresentedButShowRectPutsItOnTheMainWindow) {
  SetEntry(e(), 40, 0x445566);
  ApplyPalette(e());
  Make(1, 0, 4, 4, 8);
  Cls(e(), 0, 40, false, At{1, 0, 0}, 4, 4, true);
  EXPECT_EQ(Shown(1, 1), 0u);
  ShowRect(e(), 1, 1, 1, 2, 2);
  EXPECT_EQ(Shown(1, 1), 0x445566u);
  EXPECT_EQ(Shown(0, 0), 0u);
  EXPECT_EQ(P8(0, 1, 1), 0);  // window 0's surface is unchanged
}

}  // namespace
}  // namespace qelta::test
