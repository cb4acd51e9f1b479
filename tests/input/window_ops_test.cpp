// The window utility and cursor opcodes.
#include <gtest/gtest.h>

#include "input/input_fixture.h"
#include "support/asm.h"
#include "support/engine_harness.h"

namespace qelta::test {
namespace {

TEST(WindowOps, DesktopMetricsAndCoordinates) {
  Harness h;
  h.Run(Asm(R"(
      _get_desktop_size R1, R2
      _get_system_metric R3, 0
      _get_system_metric R4, 4          ; caption height
      _get_system_metric R5, 23         ; buttons swapped
      _get_system_metric R6, 9999
      _client_to_screen R7, R8, 30, 40
      _screen_to_client R9, R10, -5, 7
      _let R11, 77
      _get_fullscreen R11, 1            ; other kinds leave the register alone
      _get_fullscreen R12, 0
      _activate_window 0
      _end
  )"));
  EXPECT_EQ(h.reg(1), 1920);
  EXPECT_EQ(h.reg(2), 1080);
  EXPECT_EQ(h.reg(3), 1920);
  EXPECT_EQ(h.reg(4), 19);
  EXPECT_EQ(h.reg(5), 0);
  // An index the engine does not know, here 9999, yields 0 and must not raise a message box, which
  // the last check of the test covers.
  EXPECT_EQ(h.reg(6), 0);
  EXPECT_EQ(h.reg(7), 30);
  EXPECT_EQ(h.reg(8), 40);
  // The window's client origin is screen (0, 0) here, so both conversions return their input; -5
  // shows that a point left of the window is not clamped.
  EXPECT_EQ(h.reg(9), -5);
  EXPECT_EQ(h.reg(10), 7);
  EXPECT_EQ(h.reg(11), 77);
  EXPECT_EQ(h.reg(12), 0);
  EXPECT_TRUE(h.boxes().empty());
}

TEST(WindowOps, FindWindowKnowsTheGamesOwnWindows) {
  Harness h;
  h.Run(Asm(R"(
      _find_window R1, "", ""
      _find_window R2, "QELTA", "qelta"
      _find_window R3, "qelta", "another title"
      _find_window R4, "QELTA_SubWin", ""
      create_window 3, 1, 0, 0, 8, 8, 0, 0
      _find_window R5, "qelta_subwin", "qelta"
      _get_window_value R6, 3, 35
      _end
  )"));
  EXPECT_EQ(h.reg(1), h.reg(2));
  // Two failed searches would both give 0 and compare equal, so the handle is also checked to be
  // non-zero.
  EXPECT_NE(h.reg(1), 0);
  EXPECT_EQ(h.reg(3), 0);
  EXPECT_EQ(h.reg(4), 0);  // no sub-window is shown yet
  EXPECT_EQ(h.reg(5), h.reg(6));
  EXPECT_NE(h.reg(5), 0);
}

TEST(WindowOps, CursorPositionInScreenCoordinates) {
  Harness h;
  h.backend.SetInput(Timeline("2 move 150 75"));
  h.Run(Asm(R"(
      _set_scale 150
      _wait 60
      _get_cursor_pos R1, R2
      _set_cursor_pos 12, 34
      _get_cursor_pos R3, R4
      _end
  )"));
  // At 150 percent the game pixel would be (100, 50). The wait in the script lets the move of tick
  // 2 arrive before the position is read.
  EXPECT_EQ(h.reg(1), 150);  // client coordinates of the scaled window, not game pixels
  EXPECT_EQ(h.reg(2), 75);
  EXPECT_EQ(h.reg(3), 12);
  EXPECT_EQ(h.reg(4), 34);
}

TEST(WindowOps, HidingASubWindowShowsWhatLiesBelow) {
  Harness h;
  h.Run(Asm(R"(
      _set_window_color 0, 24
      _cls_rgb 0, 0x0000FF, 0, 0, 0, 800, 600
      create_window 1, 1, 100, 100, 16, 16, 0, 0
      _show_window 1, 0
      _cls 0, 0, 1, 0, 0, 16, 16
      _end
  )"));
  const Picture& p = h.backend.presented();
  // The point lies inside the hidden window's square, 100 to 115 both ways. Scripts write red in
  // the low byte and the presented picture holds it in the high byte, so 0x0000FF comes back as
  // 0xFF0000.
  EXPECT_EQ(p.pixels[105 * p.width + 105], 0xFF0000u);
}

}  // namespace
}  // namespace qelta::test
