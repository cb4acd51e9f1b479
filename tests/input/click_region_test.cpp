// Click regions: hover and pressed looks, the command on release, inert regions.
#include <gtest/gtest.h>

#include "input/input_fixture.h"
#include "support/asm.h"
#include "support/engine_harness.h"

namespace qelta::test {
namespace {

// Plays short scripts against timed pointer and key input, then checks the presented pixels and
// the commands that the script's menu handler recorded. RunRegions joins the shared region setup,
// an optional piece of script, a wait and the handler, and returns a RegionRun for the checks. The
// ClickWait tests run a script that waits for a click and leaves the input code in R3 and the time
// in R4. Script colours carry red in the low byte and presented pixels carry it in the high byte,
// so the band cleared with 0x0000FF reads back as kNormal, 0xFF0000.
constexpr uint32_t kNone = 0, kNormal = 0xFF0000, kHover = 0x00FF00, kPressed = 0x0000FF;

// Window 1 holds the three looks (red, green, blue bands); regions 0 and 1 on window 0 send
// 11 and 12, region 2 is inert.
constexpr const char* kRegions = R"(
      _menu_event on_menu
      _set_window_color 0, 24
      create_window 1, 0, 0, 0, 64, 64, 0, 0
      _set_window_color 1, 24
      _cls_rgb 0, 0x0000FF, 1, 0, 0, 20, 10
      _cls_rgb 0, 0x00FF00, 1, 0, 10, 20, 10
      _cls_rgb 0, 0xFF0000, 1, 0, 20, 20, 10
      _set_click_region 0, 11, 0, 100, 100, 20, 10, 1, 0, 0, 1, 0, 10, 1, 0, 20
      _set_click_region 1, 12, 0, 200, 100, 20, 10, 1, 0, 0, 1, 0, 10, 1, 0, 20
      _set_click_region 2, 13, 0, 300, 100, 20, 10, 1, 0, 0, 1, 0, 10, 1, -2, 20
)";

struct RegionRun {
  Harness h;
  std::vector<int> commands;
  uint32_t Pixel(int x, int y) const {
    // Row-major lookup without a bounds check: x and y must lie inside the presented picture.
    const Picture& p = h.backend.presented();
    return p.pixels[size_t(y) * p.width + x];
  }
};

// The handler text follows _end, so on_menu runs as an event and the script does not fall into it.
// A tick lasts 55 time units, so the closing wait of 300 covers a little over five ticks; later
// input needs a longer wait in `more`.
std::unique_ptr<RegionRun> RunRegions(const std::string& input, const std::string& more = "") {
  auto r = std::make_unique<RegionRun>();
  r->h.backend.SetInput(Timeline(input));
  r->h.Run(Asm(std::string(kRegions) + more + "\n_wait 300\n_end\n" + kRecordMenuEvents));
  // R2 is the handler's count and R100 onwards its commands, in the order they arrived.
  for (int i = 0; i < r->h.reg(2); ++i) r->commands.push_back(r->h.reg(100 + i));
  return r;
}

TEST(ClickRegions, HoverAndPressShowTheirLooks) {
  EXPECT_EQ(RunRegions("")->Pixel(105, 105), kNone);  // nothing is drawn until the pointer comes
  EXPECT_EQ(RunRegions("2 move 105 105")->Pixel(100, 100), kHover);
  EXPECT_EQ(RunRegions("2 move 105 105")->Pixel(119, 109), kHover);
  EXPECT_EQ(RunRegions("2 move 105 105")->Pixel(120, 100), kNone);  // the rectangle only
  // A region the pointer has left gets its normal look drawn; it does not go back to the bare
  // background of the first check.
  EXPECT_EQ(RunRegions("2 move 105 105\n3 move 5 5")->Pixel(100, 100), kNormal);
  EXPECT_EQ(RunRegions("2 down 105 105")->Pixel(100, 100), kPressed);
  auto hover_elsewhere = RunRegions("2 move 105 105\n3 move 205 105");
  EXPECT_EQ(hover_elsewhere->Pixel(100, 100), kNormal);
  EXPECT_EQ(hover_elsewhere->Pixel(200, 100), kHover);
  EXPECT_TRUE(hover_elsewhere->commands.empty());
}

TEST(ClickRegions, ReleaseSendsTheCommandOfTheRegionUnderThePointer) {
  auto same = RunRegions("2 click 105 105");
  EXPECT_EQ(same->commands, std::vector<int>{11});
  EXPECT_EQ(same->Pixel(100, 100), kHover);  // normal again, then hovered by the same point
  // The release position picks the command: pressed on region 0 and released on region 1 sends 12,
  // not 11.
  auto other = RunRegions("2 down 105 105\n3 move 205 105\n4 up 205 105");
  EXPECT_EQ(other->commands, std::vector<int>{12});
  EXPECT_EQ(other->Pixel(100, 100), kNormal);
  EXPECT_EQ(other->Pixel(200, 100), kHover);
  // Released outside every region: no command.
  EXPECT_TRUE(RunRegions("2 down 105 105\n3 up 5 5")->commands.empty());
}

TEST(ClickRegions, AnInertRegionSwallowsClicks) {
  // Region 2 carries command 13, yet its click sends nothing; its pressed look has -2 as the x
  // position where regions 0 and 1 have 0.
  auto inert = RunRegions("2 click 305 105");
  EXPECT_TRUE(inert->commands.empty());
  EXPECT_EQ(inert->Pixel(300, 100), kHover);  // hovering still shows its look; pressing draws nothing
  EXPECT_EQ(RunRegions("2 down 305 105")->Pixel(300, 100), kHover);  // not the pressed look
}

TEST(ClickRegions, ASelectionThatStartsToWaitPutsTheHoveredRegionBack) {
  // The wait of 200 lets the move at tick 2 hover region 0 before Select starts. The second run
  // keeps the same move and wait but has no selection, so the hover look stays.
  const std::string select = "_wait 200\n_select_clear\n_select_add 1, \"x\"\n_select_cancel 0\nSelect R50, 2, 0, 0, 0, 0, 0";
  EXPECT_EQ(RunRegions("2 move 105 105\n9 key ESCAPE", select)->Pixel(100, 100), kNormal);
  EXPECT_EQ(RunRegions("2 move 105 105", "_wait 200")->Pixel(100, 100), kHover);  // nothing else does
}

TEST(ClickRegions, RemovedRegionsAndTheirIndices) {
  EXPECT_TRUE(RunRegions("2 click 105 105", "_del_click_region 0")->commands.empty());
  // Deleting region 0 does not renumber or disturb region 1, which still sends 12.
  EXPECT_EQ(RunRegions("2 click 205 105", "_del_click_region 0")->commands, std::vector<int>{12});
  EXPECT_TRUE(RunRegions("2 click 205 105", "_clear_click_regions")->commands.empty());
  Harness h;
  h.Run(Asm("_set_click_region 256, 1, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0\n_end"));
  // Must be an ASSERT, because the next check indexes the first box.
  ASSERT_EQ(h.boxes().size(), 1u);
  EXPECT_NE(h.boxes()[0].find("click region 256 is outside 0-255"), std::string::npos) << h.boxes()[0];
}

// Waits for a click, then records how it ended and when.
constexpr const char* kThenWait = R"(
      _wait_click 0
      _get_wait_input R3
      _get_time R4
      _end
)";

TEST(ClickRegions, AClickTakenByARegionDoesNotEndAClickWait) {
  Harness h;
  h.backend.SetInput(Timeline("2 click 305 105\n4 click 5 5"));
  h.Run(Asm(std::string(kRegions) + kThenWait + kRecordMenuEvents));
  EXPECT_EQ(h.reg(3), 1);
  // 220 is the time of tick 4. Had the region's click ended the wait, this would read 110, the
  // time of tick 2.
  EXPECT_EQ(h.reg(4), 4 * 55);
  EXPECT_EQ(h.reg(2), 0);
}

TEST(ClickWait, AClickEndsTheWaitAtTheTickItArrives) {
  Harness h;
  h.backend.SetInput(Timeline("3 click 10 10"));
  h.Run(Asm(kThenWait));
  EXPECT_EQ(h.reg(3), 1);
  EXPECT_EQ(h.reg(4), 3 * 55);
}

struct WaitInputCase {
  const char* setup;
  const char* input;
  int wait_input;  // 0: the wait was still on at tick 10
};

TEST(ClickWait, WhichInputsEndIt) {
  // Expected values are virtual-key codes, such as 13 for Enter and 38 for Up. The first operand
  // of _set_wait_key is a selector with its own numbering: selector 4 lets Up end the wait, and
  // selector 1 the right button.
  const WaitInputCase cases[] = {
      {"", "2 key RETURN", 13},
      {"", "2 click 10 10 right\n3 key ESCAPE\n4 click 10 10 middle", 0},
      {"_set_wait_cancel 1", "2 click 10 10 right", 2},
      {"_set_wait_cancel 1", "2 key ESCAPE", 27},
      {"_set_wait_cancel 1\n_set_wait_cancel 0", "2 click 10 10 right\n3 key ESCAPE", 0},
      {"_set_wait_key 1, 1", "2 click 10 10 right", 2},
      {"_set_wait_key 4, 1", "2 key UP", 38},
      {"_set_wait_key 11, 1", "2 key NUMPAD1", 97},
      {"_set_wait_key 20, 1", "2 key F1", 112},
      {"_set_wait_key 36, 1", "2 key F1", 0},  // not a selector
      {"_set_wait_key 1, 1", "2 down 10 10 right\n3 up 10 600 right", 0},  // released off the screen
  };
  for (const WaitInputCase& c : cases) {
    Harness h;
    h.backend.SetInput(Timeline(c.input));
    h.Run(Asm(std::string(c.setup) + kThenWait), 10);
    // Quit means the script got past the wait to _end within the 10 ticks. Otherwise R3 was not
    // filled in, so 0 stands for a wait still on.
    const bool ended = h.result.reason == EndReason::Quit;
    EXPECT_EQ(ended ? h.reg(3) : 0, c.wait_input) << c.setup << " / " << c.input;
  }
}

TEST(ClickWait, WaitCancelReadsEscapeOrTheRightButton) {
  Harness h;
  h.Run(Asm(R"(
      _get_wait_cancel R1
      _set_wait_key 3, 1
      _get_wait_cancel R2
      _set_wait_key 3, 0
      _set_wait_key 1, 1
      _get_wait_cancel R3
      _set_wait_cancel 0
      _get_wait_cancel R4
      _end
  )"));
  EXPECT_EQ(h.reg(1), 0);
  // R2 is read with just selector 3 set and R3 with just selector 1, so either one alone reads as
  // 1. R4 shows that _set_wait_cancel 0 also clears an entry made through _set_wait_key.
  EXPECT_EQ(h.reg(2), 1);
  EXPECT_EQ(h.reg(3), 1);
  EXPECT_EQ(h.reg(4), 0);
}

}  // namespace
}  // namespace qelta::test
