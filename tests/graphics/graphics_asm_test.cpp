/*
 * Runs short assembled scripts through an engine and checks the presented picture, the script
 * registers and the message boxes they leave behind. Asm turns the text into bytes, Harness::Run
 * executes them, and the assertions then read the final state. Colours are written as 0x00BBGGRR
 * in the scripts but read back from the picture as 0xRRGGBB. The last test runs no script: it
 * moves the cursor by hand through assembled bytes to see when a palette change is applied.
 */
#include <gtest/gtest.h>

#include "graphics/palette.h"
#include "graphics_fixture.h"
#include "support/asm.h"
#include "support/engine_harness.h"

namespace qelta::test {
namespace {

uint32_t At(const Harness& h, int x, int y) {
  const Picture& p = h.backend.presented();
  return p.pixels[size_t(y) * p.width + x];
}

TEST(GraphicsScripts, PaletteScreenAndTypeChange) {
  Harness h;
  h.Run(Asm(R"(
      _set_palette 20, 255, 0, 0
      _set_palette_rgb 21, 0x00FF00          ; green, as 0x00BBGGRR
      _cls 0, 20, 0, 0, 0, 4, 4
      create_window 3, 0, 100, 50, 4, 4, 0, 0
      _cls 0, 21, 3, 0, 0, 4, 4              ; off-screen: not shown yet
      _get_window_value R10, 3, 10
      change_window 3, 1                     ; now shown at (100, 50)
      _get_window_value R11, 3, 10
      _window_exists R12, 260
      _get_palette R13, R14, R15, 20
      _end
  )"));
  EXPECT_EQ(h.result.reason, EndReason::Quit);
  EXPECT_EQ(At(h, 0, 0), 0xFF0000u);
  EXPECT_EQ(At(h, 4, 0), 0u);
  EXPECT_EQ(At(h, 100, 50), 0x00FF00u);
  // Offset 3 on both axes is the last pixel of the 4 x 4 window; the fill was made while the
  // window was hidden and is kept until change_window shows it.
  EXPECT_EQ(At(h, 103, 53), 0x00FF00u);
  EXPECT_EQ(h.reg(10), 0);
  EXPECT_EQ(h.reg(11), 1);
  EXPECT_EQ(h.reg(12), 0);  // the scratch window is freed again
  EXPECT_EQ(h.reg(13), 255);
  EXPECT_EQ(h.reg(14), 0);
  EXPECT_EQ(h.reg(15), 0);
  EXPECT_TRUE(h.boxes().empty());
}

TEST(GraphicsScripts, QuietOperationsPresentNothingUntilShown) {
  Harness h;
  h.Run(Asm(R"(
      _set_window_color 0, 24
      _cls_rgb_quiet 0, 0xFF0000, 0, 0, 0, 8, 8   ; blue, not presented
      _copy_quiet 1, -1, 0, 0, 0, 8, 8, 0, 8, 8   ; an effect without presentation: nothing
      _get_time R20
      _show_rect 0, 0, 0, 4, 4
      _end
  )"));
  // _show_rect covers 0 to 3 on each axis of the 8 x 8 fill, so (3, 3) is the last pixel
  // presented.
  EXPECT_EQ(At(h, 3, 3), 0x0000FFu);
  EXPECT_EQ(At(h, 5, 5), 0u);   // drawn but never presented
  EXPECT_EQ(At(h, 9, 9), 0u);
  EXPECT_LT(h.reg(20), 110);    // still the first tick: no wait mode was entered
}

TEST(GraphicsScripts, PaletteBlockAndFlags) {
  Harness h;
  h.Run(Asm(R"(
      _let R100, 0x030201
      _let R101, 0x060504
      _set_palette_block 30, 100, 2
      _get_palette_block 200, 30, 2
      _set_palette_flag 31, 0
      _get_palette_flag R202, 31
      _get_palette_flag R203, 40
      _set_palette_flag 41, 255
      _get_palette_flag R204, 41
      _get_palette_rgb R205, 5               ; a static colour
      _end
  )"));
  EXPECT_EQ(h.reg(200), 0x030201);
  EXPECT_EQ(h.reg(201), 0x060504);
  EXPECT_EQ(h.reg(202), 0);
  // No flag was written for entry 40, so 1 is the value it starts with.
  EXPECT_EQ(h.reg(203), 1);
  EXPECT_EQ(h.reg(204), -1);  // sign-extended
  EXPECT_EQ(h.reg(205), 0x800080);
}

TEST(GraphicsScripts, PaletteIndexOutsideTheTableIsAScriptError) {
  Harness h;
  h.Run(Asm(R"(
      _set_palette_block 250, 100, 10
      _let R5, 1
      _end
  )"));
  ASSERT_EQ(h.boxes().size(), 1u);
  EXPECT_NE(h.boxes()[0].find("palette index 256 outside 0-255"), std::string::npos);
  // Entries 250 to 259 were asked for and 256 is the first past the table; the script stops there,
  // before the _let.
  EXPECT_EQ(h.reg(5), 0);
}

using PaletteBatch = GraphicsFixture;

TEST_F(PaletteBatch, APaletteOpcodeLeavesTheApplyToAFollowingOne) {
  auto image = std::make_shared<ScriptImage>();
  image->bytes = Asm(R"(
      _set_palette 20, 1, 2, 3
      _palette_apply
      _end
  )");
  e().script.image = image;
  e().script.cursor = 4 + 4 * 6;  // behind _set_palette: the next one is op 256
  SetEntry(e(), 20, 0x010203);
  ApplyUnlessBatched(e());
  // The apply opcode at the cursor will do the work, so the new entry has not reached the logical
  // palette yet.
  EXPECT_EQ(e().graphics.palette.logical[20], 0u);
  e().script.cursor += 4;  // behind _palette_apply: _end follows
  ApplyUnlessBatched(e());
  EXPECT_EQ(e().graphics.palette.logical[20], 0x010203u);
}

}  // namespace
}  // namespace qelta::test
