/*
 * Checks that window records and their pixel surfaces stay in step when a surface is created,
 * refused, scaled or copied between windows. The tests share one fixture: Make sets up a window,
 * CreateDIB or SetWindowScale changes it, and the record from WindowAt is compared with the
 * surface from S. The last test also reads what reaches the screen.
 */
#include "graphics/blit.h"
#include "graphics/present.h"
#include "graphics_fixture.h"

namespace qelta::test {
namespace {

using WindowTable = GraphicsFixture;

TEST_F(WindowTable, RowsArePaddedToEightPixels) {
  Make(1, 0, 1, 3, 8);
  EXPECT_EQ(WindowAt(e(), 1).dib_width, 8);
  EXPECT_EQ(WindowAt(e(), 1).stride, 8);
  EXPECT_EQ(S(1).stride, 8);
  ASSERT_EQ(CreateDIB(e(), 1, 24), 1);
  EXPECT_EQ(WindowAt(e(), 1).stride, 24);
  // Eight padded pixels of 3 bytes make 24 bytes a row, and 3 rows make 72, although the window is
  // one pixel wide.
  EXPECT_EQ(S(1).pixels.size(), 72u);
  EXPECT_EQ(WindowAt(e(), 1).drag_left, -1);
}

TEST_F(WindowTable, RecreatingWindowZeroIn24BitsClearsItAndResetsTheTextArea) {
  WindowRecord& w0 = WindowAt(e(), 0);
  P8(0, 0, 0) = 9;
  w0.cursor_x = 5;
  w0.area_width = 3;
  w0.area_left = 2;
  ASSERT_EQ(CreateDIB(e(), 0, 24), 1);
  EXPECT_EQ(S(0).color, 24);
  EXPECT_EQ(Bgr(0, 0, 0), "0,0,0");
  EXPECT_EQ(w0.cursor_x, 0);
  EXPECT_EQ(w0.area_left, 0);
  EXPECT_EQ(w0.area_width, 16);
  EXPECT_EQ(w0.area_height, 8);
  EXPECT_EQ(w0.drag_left, 0);
  EXPECT_EQ(w0.hwnd, kMainWindowHandle);
}

TEST_F(WindowTable, SurfaceSizesAreCappedAndRefused) {
  WindowRecord& w = WindowAt(e(), 1);
  w.width = 100000;
  w.height = 100000;
  EXPECT_EQ(CreateDIB(e(), 1, 8), 0);  // the headless answer is cancel
  EXPECT_FALSE(w.Exists());
  w.width = 16;
  w.height = 16;
  EXPECT_EQ(CreateDIB(e(), 1, 16), 0);  // only 8 and 24 bits exist
  EXPECT_EQ(CreateDIB(e(), 1, 24), 1);
  for (const auto& box : Boxes()) EXPECT_NE(box.find("画面が確保できません(CreateDIB)"), std::string::npos);
  EXPECT_EQ(Boxes().size(), 2u);
}

TEST_F(WindowTable, ScaleModesAndPeriods) {
  EXPECT_EQ(SetWindowScale(e(), 150, 100), 1);
  EXPECT_EQ(e().graphics.scale_x.mode, 2);
  // The period is the shortest run of source pixels that scales to a whole number: 150% is 3/2, so
  // 2; 125% below is 5/4, so 4; 133% shares no factor with 100, so 100.
  EXPECT_EQ(e().graphics.scale_x.period, 2);
  EXPECT_EQ(e().graphics.scale_y.mode, 0);
  EXPECT_EQ(backend.scale_x(), 150);
  EXPECT_EQ(WindowAt(e(), 0).scaled_width, 24);
  EXPECT_EQ(SetWindowScale(e(), 200, 200), 1);
  EXPECT_EQ(e().graphics.scale_x.mode, 1);
  EXPECT_EQ(e().graphics.scale_x.factor, 2);
  EXPECT_EQ(SetWindowScale(e(), 125, 133), 1);
  EXPECT_EQ(e().graphics.scale_x.period, 4);
  EXPECT_EQ(e().graphics.scale_y.period, 100);
  EXPECT_EQ(SetWindowScale(e(), 99, 200), 0);
  // A refused call must leave the earlier 125% in both the engine and the backend.
  EXPECT_EQ(e().graphics.scale_x.percent, 125);
  EXPECT_EQ(backend.scale_x(), 125);
}

TEST_F(WindowTable, ChangeWindowRebuildsContentAsShownAndBack) {
  SetEntry(e(), 50, 0x123456);
  ApplyPalette(e());
  Make(4, 0, 4, 2, 8, 3, 2);
  WindowAt(e(), 4).cursor_x = 7;
  Cls(e(), 0, 50, false, At{4, 0, 0}, 4, 2, true);
  EXPECT_EQ(Shown(3, 2), 0u);
  ASSERT_EQ(ChangeWindow(e(), kScratchWindow, 4, 3, 2, 0), 1);
  ASSERT_EQ(ChangeWindow(e(), 4, kScratchWindow, 3, 2, 1), 1);
  EXPECT_FALSE(WindowAt(e(), kScratchWindow).Exists());
  EXPECT_TRUE(IsShown(e(), 4));
  EXPECT_EQ(WindowAt(e(), 4).cursor_x, 7);
  EXPECT_EQ(P8(4, 3, 1), 50);
  EXPECT_EQ(Shown(3, 2), 0x123456u);  // presented at its place at once
  // A 4 by 2 window placed at 3,2 ends at 6,3, so this is its bottom right corner.
  EXPECT_EQ(Shown(6, 3), 0x123456u);
}

}  // namespace
}  // namespace qelta::test
