/*
 * Feeds the engine programs built directly from opcode numbers and operands, then checks
 * registers, message boxes and presented pixels. Op and Ops encode single instructions, Program
 * joins them, and Harness::Run executes the result. Values that a script can query are written to
 * registers by the program itself, so one run can record states from several moments. The failing
 * programs are recognised by their boxes and, in one case, by a later register write that did not
 * happen.
 */
#include <gtest/gtest.h>

#include "script_bytes.h"
#include "support/engine_harness.h"

namespace qelta::test {
namespace {

// The operand order is that of opcode 2: index, type, x, y, width, height, then two values left at
// 0.
std::vector<uint8_t> CreateWindow(int index, int type, int x, int y, int w, int h) {
  return Op(2, Ops().vals({index, type, x, y, w, h, 0, 0}));
}

TEST(GraphicsOps, ShownSubWindowIsDrawnAndComposited) {
  Harness h;
  h.Run(Program({
      CreateWindow(1, 1, 10, 20, 1, 2),
      Op(164, Ops().vals({1, 24})),                    // _set_window_color 24
      Op(162, Ops().vals({0, 0x0000FF, 1, 0, 0, 1, 2})),  // _cls_rgb red
      Op(157, Ops().reg(100).vals({1, 4})),            // dib_width
      Op(157, Ops().reg(101).vals({1, 40})),           // stride
      Op(165, Ops().reg(102).val(1)),                  // _get_window_color
      Op(52, Ops().reg(103).val(1)),                   // _window_exists
      Op(52, Ops().reg(104).val(2)),
      Op(158, Ops().vals({1, 38, 0x12345})),           // indent_char keeps 16 bits
      Op(157, Ops().reg(105).vals({1, 38})),
      Op(24, Ops().vals({0, 1}).reg(106).reg(107).reg(108).reg(109)),
      Op(257, Ops().vals({30, 1, 2, 3})),              // _set_palette 30: red 1, green 2, blue 3
      Op(276, Ops().reg(110).val(30)),                 // _get_palette_rgb
  }));
  EXPECT_EQ(h.result.reason, EndReason::Quit);
  EXPECT_EQ(h.reg(100), 8);
  // A width of 1 is stored as 8 pixels, and 8 x 3 bytes give the stride of 24.
  EXPECT_EQ(h.reg(101), 24);
  EXPECT_EQ(h.reg(102), 24);
  EXPECT_EQ(h.reg(103), 1);
  EXPECT_EQ(h.reg(104), 0);
  EXPECT_EQ(h.reg(105), 0x2345);
  EXPECT_EQ(h.reg(106), 10);
  EXPECT_EQ(h.reg(107), 20);
  EXPECT_EQ(h.reg(108), 1);
  EXPECT_EQ(h.reg(109), 2);
  EXPECT_EQ(h.reg(110), 3 * 65536 + 2 * 256 + 1);
  const Picture& pic = h.backend.presented();
  EXPECT_EQ(pic.pixels[21 * pic.width + 10], 0xFF0000u);
  // x 11 is beyond the window's width of 1 although the stored row is 8 pixels wide: the padding
  // must not reach the screen.
  EXPECT_EQ(pic.pixels[21 * pic.width + 11], 0u);
  EXPECT_TRUE(h.boxes().empty());
}

// Levels 64, 128 and 0 turn the bytes of value 100 into 100 x 64 >> 7 = 50, 100 and 0. The
// operands of the undefined member 99 must still be consumed, or the screen copy behind it would
// be decoded from the wrong place.
TEST(GraphicsOps, GraphicsLibraryMembersAndUnknownOnes) {
  Harness h;
  h.Run(Program({
      CreateWindow(1, 0, 0, 0, 2, 1),
      Op(164, Ops().vals({1, 24})),
      CreateWindow(2, 0, 0, 0, 2, 1),
      Op(164, Ops().vals({2, 24})),
      Op(204, Ops().vals({0, 0x646464, 1, 0, 0, 2, 1})),        // window 1 := 100, 100, 100
      // member 3: GradationCopy with levels b 64, g 128, r 0, no presentation
      Op(209, Ops().u32(3).vals({64, 128, 0, 1, 0, 0, 2, 1, 2, 0, 0})),
      Op(209, Ops().u32(37).vals({2, 0, 0, 2, 1}).reg(200)),    // window 2 -> registers 200, 201
      Op(209, Ops().u32(99).vals({1, 2, 3})),                   // undefined: skipped
      Op(209, Ops().u32(30).vals({1, 0, 0, 2, 1, 0, 5, 5})),    // screen copy onto the main window
  }));
  EXPECT_EQ(h.result.reason, EndReason::Quit);
  // Pixel bytes 50, 100, 0 | 50, 100, 0 as little-endian registers.
  EXPECT_EQ(static_cast<uint32_t>(h.reg(200)), 0x32006432u);
  // Two 24-bit pixels are 6 bytes: four fill register 200 and two the low half of 201, so the
  // upper half is masked out.
  EXPECT_EQ(static_cast<uint32_t>(h.reg(201)) & 0xFFFF, 0x0064u);
  const Picture& pic = h.backend.presented();
  EXPECT_EQ(pic.pixels[5 * pic.width + 5], 0x646464u);
  EXPECT_TRUE(h.boxes().empty());
}

TEST(GraphicsOps, BadWindowIndexStopsWithTheInstructionNamed) {
  Harness h;
  h.Run(Program({Op(6, Ops().vals({0, 1, 300, 0, 0, 1, 1}))}));
  ASSERT_EQ(h.boxes().size(), 1u);
  EXPECT_NE(h.boxes()[0].find("window index 300 outside 0-260"), std::string::npos);
  EXPECT_NE(h.boxes()[0].find("_cls op 6"), std::string::npos);
}

TEST(GraphicsOps, OversizedWindowIsRefusedAndStopsTheEngine) {
  Harness h;
  h.Run(Program({CreateWindow(1, 0, 0, 0, 100000, 100000), Let(5, 1)}));
  // 100000 x 100000 is 10,000,000,000 pixels, more than 32 bits can count. The boxes come in
  // order, first from the allocation and then from create_window.
  ASSERT_EQ(h.boxes().size(), 2u);
  EXPECT_NE(h.boxes()[0].find("画面が確保できません(CreateDIB)"), std::string::npos);
  EXPECT_NE(h.boxes()[1].find("初期化に失敗しました(create_window)"), std::string::npos);
  EXPECT_EQ(h.reg(5), 0);
}

TEST(GraphicsOps, GradualCopyAndPaletteFadeWaitForTheirTicks) {
  Harness h;
  h.Run(Program({
      CreateWindow(1, 0, 0, 0, 8, 8),
      Op(83, Ops().reg(10)),                                 // _get_time
      Op(7, Ops().vals({1, -1, 1, 0, 0, 8, 8, 0, 0, 0})),    // _copy effect 1 onto the screen
      Op(83, Ops().reg(11)),
      Let(1003, 0),                                          // fade target 0, step 8
      Op(272),                                               // _wait_palette
      Op(83, Ops().reg(12)),
      Op(117, Ops().reg(13).reg(14)),
      Op(92, Ops().val(150)),                                // _set_scale
      Op(117, Ops().reg(15).reg(16)),
  }));
  EXPECT_EQ(h.result.reason, EndReason::Quit);
  // The copy runs one step per tick for 10 ticks; the script resumes on the tick after.
  EXPECT_EQ((h.reg(11) - h.reg(10)) / 55, 11);
  EXPECT_EQ(h.reg(1000), 0);
  // 32 steps of 8 span 256 levels. The bound is a minimum, so extra ticks spent in the wait do not
  // fail the test.
  EXPECT_GE((h.reg(12) - h.reg(11)) / 55, 32);
  EXPECT_EQ(h.reg(13), 100);
  EXPECT_EQ(h.reg(15), 150);
  // The single operand of _set_scale changes both values that op 117 reads back.
  EXPECT_EQ(h.reg(16), 150);
  EXPECT_EQ(h.backend.scale_x(), 150);
}

}  // namespace
}  // namespace qelta::test
