#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/gauge_panel.h"
#include "graphics_fixture.h"
#include "support/asm.h"
#include "support/engine_harness.h"

namespace qelta::test {
namespace {

TEST(GaugeValues, PerMilleConversionsClampAndReadBack) {
  Harness h;
  h.Run(Asm(R"(
      _gauge_sprite 0
      _gauge_get_sprite_pixels R10
      _gauge_get_sprite R11
      _gauge_sprite 2000
      _gauge_get_sprite_pixels R12
      _gauge_get_sprite R13
      _gauge_fill -5
      _gauge_get_fill R14
      _gauge_sprite_target 0x7FFFFFFF      ; the product needs 64 bits
      _gauge_get_sprite_target_pixels R15
      _gauge_line -1
      _gauge_line_arrived R16
      _gauge_line_target 500
      _gauge_line_arrived R17
      _gauge_fill_mark 500
      _gauge_flash 0
      _gauge_flash_risen R18
      _gauge_flash_skip_rise
      _gauge_flash_risen R19
      _gauge_animate 3
      _gauge_get_animate R20
      _gauge_panel 0                        ; the panel flag also stops the animation
      _gauge_get_animate R21
      _end
  )"));
  EXPECT_EQ(h.reg(10), 9);
  EXPECT_EQ(h.reg(11), 21);
  EXPECT_EQ(h.reg(12), 413);
  EXPECT_EQ(h.reg(13), 1000);
  EXPECT_EQ(h.reg(14), 0);
  EXPECT_EQ(h.reg(15), 413);
  EXPECT_EQ(h.reg(16), 1);
  EXPECT_EQ(h.reg(17), 0);
  EXPECT_EQ(h.reg(18), 0);
  EXPECT_EQ(h.reg(19), 1);
  EXPECT_EQ(h.reg(20), 3);
  EXPECT_EQ(h.reg(21), 0);
  EXPECT_TRUE(h.boxes().empty());
}

TEST(GaugeValues, AGaugeStepsAnEighthOfItsDistanceBetweenTwoAndSix) {
  std::vector<int32_t> seen;
  int32_t current = 0;
  for (int i = 0; i < 40 && current != 100; ++i) {
    StepGauge(&current, 100);
    seen.push_back(current);
  }
  const std::vector<int32_t> want = {6,  12, 18, 24, 30, 36, 42, 48, 54, 59, 64, 68, 72, 75, 78,
                                     80, 82, 84, 86, 88, 90, 92, 94, 96, 98, 100};
  EXPECT_EQ(seen, want);
  StepGauge(&current, 99);  // never past the target
  EXPECT_EQ(current, 99);
}

// The panel window 1 (24-bit, 800 x 60) and the picture windows, each look a colour of its own.
class GaugePanelDraw : public GraphicsFixture {
 protected:
  void SetUp() override {
    Start(800, 60);
    Make(1, 0, 800, 60, 24);
    Make(32, 0, 442, 153, 24);
    Make(33, 0, 160, 64, 24);
    Make(34, 0, 144, 102, 24);
    Make(35, 0, 434, 336, 24);
    for (int y = 0; y < 153; ++y)
      for (int x = 0; x < 442; ++x) Set24(32, x, y, uint8_t(1 + y / 51), 0, 0);  // bands 1, 2, 3
    // Window 35: burst frame k is colour 10 + k with a mask of 0 (the picture shows).
    for (int y = 0; y < 336; ++y)
      for (int x = 0; x < 434; ++x) Set24(35, x, y, (y % 84) < 42 ? uint8_t(10 + y / 84) : 0, 0, 0);
    // Window 33: flash pictures at x 0, 39, 78, 117 coloured 20 + x / 39, masks (rows 32 on) 0.
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 160; ++x) Set24(33, x, y, y < 32 ? uint8_t(20 + x / 39) : 0, 0, 0);
    g().panel_flag = 0;
    g().window = 1;
  }
  GaugePanel& g() { return e().graphics.gauge; }
  int Blue(int x, int y) { return P24(1, x, y)[0]; }
};

TEST_F(GaugePanelDraw, TheMarkedPartOfTheBandHasALookOfItsOwn) {
  FreeWindow(e(), 34);  // no sprite over the band's start
  g().fill_current = g().fill_target = 200;
  g().fill_mark = 100;
  DrawGaugePanel(e(), false);
  EXPECT_EQ(Blue(348, 4), 2);        // filled look
  EXPECT_EQ(Blue(348 + 112, 30), 2);
  EXPECT_EQ(Blue(348 + 113, 30), 1);  // strip positions 113 to 212: the marked look
  EXPECT_EQ(Blue(348 + 212, 54), 1);
  EXPECT_EQ(Blue(348 + 213, 30), 3);  // empty look to the end of the strip
  EXPECT_EQ(Blue(789, 30), 3);
  EXPECT_EQ(Blue(790, 30), 0);
  EXPECT_EQ(Blue(348, 3), 0);
}

TEST_F(GaugePanelDraw, BurstFramesAndTheFlashLoop) {
  std::vector<int> frames, done;
  g().burst = 1;
  for (int i = 0; i < 15; ++i) {
    DrawGaugePanel(e(), i % 2 == 0);  // the burst moves on with or without advance
    frames.push_back(Blue(358, 4) - 10);
    done.push_back(g().burst >= 13);
  }
  EXPECT_EQ(frames, (std::vector<int>{0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3}));
  EXPECT_EQ(done, (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1}));

  g().burst = 0;
  g().flash_position = 100;  // drawn at x 439
  g().flash_state = 0;
  DrawGaugePanel(e(), true);
  DrawGaugePanel(e(), true);
  EXPECT_EQ(g().flash_state, 2);
  g().flash_state = 6;  // as sub-operation 13 during the rise
  DrawGaugePanel(e(), true);
  EXPECT_EQ(Blue(439, 23), 20);  // the picture at x 0
  std::vector<int> looks;
  for (int i = 0; i < 7; ++i) {
    DrawGaugePanel(e(), true);
    looks.push_back(Blue(439, 23) - 20);
  }
  EXPECT_EQ(looks, (std::vector<int>{1, 2, 3, 2, 1, 0, 1}));  // states 7-12, then 7 again
}

TEST_F(GaugePanelDraw, NothingIsDrawnOffOrWithoutAGoodWindow) {
  g().fill_current = g().fill_target = 50;
  g().panel_flag = 1;
  DrawGaugePanel(e(), true);
  EXPECT_EQ(Blue(348, 4), 0);
  g().panel_flag = 0;
  g().window = 2;  // no such window
  DrawGaugePanel(e(), true);
  g().window = 1;
  FreeWindow(e(), 34);
  FreeWindow(e(), 35);
  g().burst = 1;
  Make(33, 0, 8, 8, 8);  // an 8-bit picture window: its masked draws are left out quietly
  g().flash_position = 50;
  g().line_current = g().line_target = 10;
  DrawGaugePanel(e(), true);
  EXPECT_EQ(Blue(348, 4), 2);
  EXPECT_TRUE(Boxes().empty());
}

TEST(GaugeScripts, AnAnimatingPanelIsDrawnOnEveryTick) {
  Harness h;
  std::vector<int32_t> regs;
  h.Run(Asm(R"(
      create_window 1, 0, 0, 0, 800, 60, 0, 0
      _set_window_color 1, 24
      _gauge_panel 0
      _gauge_window 1
      _gauge_fill 0
      _gauge_fill_target 1000
      _gauge_animate 1
      _wait 200
      _gauge_get_fill_pixels R10
      _gauge_animate 0
      _gauge_draw 0
      _gauge_get_fill_pixels R11
      _gauge_panel 1
      _gauge_draw 0
      _gauge_get_fill_pixels R12
      _end
  )"));
  // Drawn by the event checks of ticks 2 to 6 (the wait ends in tick 5, the script goes on in
  // tick 6), then once by the script; not while the panel is off.
  EXPECT_EQ(h.reg(10), 6 * 5);
  EXPECT_EQ(h.reg(11), 36);
  EXPECT_EQ(h.reg(12), 36);
}

TEST(ExtensionScripts, UnknownSubOperationsAndUndefinedOpcodesWarnAndGoOn) {
  Harness h;
  h.Run(Asm(R"(
      extend01.40 {05 06}
      extend02.2
      _extend03 1, 2, 3
      _extend31
      _let R5, 1
      _end
  )"));
  EXPECT_EQ(h.reg(5), 1);
  const auto boxes = h.boxes();
  ASSERT_EQ(boxes.size(), 4u);
  EXPECT_NE(boxes[0].find("未定義命令です extend01"), std::string::npos);
  for (int i = 1; i < 4; ++i) {
    EXPECT_NE(boxes[i].find("\t未定義命令です ("), std::string::npos) << boxes[i];
  }
}

TEST(ExtensionScripts, RegisterSearchAndCollect) {
  Harness h;
  h.Run(Asm(R"(
      _let R11, 5
      _let R13, 7
      _find_positive_register R100, 1, R10, 5
      _find_positive_register R101, 0, R10, 5
      _find_positive_register R102, 2, R10, 5
      _let R200, 0
      _let R1, 0
      while R1 < 12
        _let R[300 + R1], R1 + 1
        _let R1, R1 + 1
      endwhile
      _collect_positive_registers 0, R400, R300, 12
      _collect_positive_registers 1, R420, R10, 5
      _end
  )"));
  EXPECT_EQ(h.reg(100), 13);
  EXPECT_EQ(h.reg(101), 11);
  EXPECT_EQ(h.reg(102), -1);
  for (int p = 0; p < 8; ++p) {
    EXPECT_EQ(h.reg(400 + 2 * p), p);
    EXPECT_EQ(h.reg(401 + 2 * p), p + 1);
  }
  EXPECT_EQ(h.reg(416), 0);  // after the 8 pairs nothing is written
  EXPECT_EQ(h.reg(420), 1);  // offsets from the base
  EXPECT_EQ(h.reg(421), 5);
  EXPECT_EQ(h.reg(422), 3);
  EXPECT_EQ(h.reg(423), 7);
  EXPECT_EQ(h.reg(424), -1);
  EXPECT_EQ(h.reg(435), 0);
}

}  // namespace
}  // namespace qelta::test
