/*
 * Runs animation programs, lists of integers in which a negative code is followed by its operands,
 * and checks when they draw, wait, jump and stop. The fixture tests load a slot directly and call
 * AnimationTick by hand, so they can name the exact tick on which a pixel changes. The later tests
 * reach the same slots through script instructions and look at the presented picture, registers
 * and message boxes. Slots, phase and delays live in the engine and carry over from one tick to
 * the next, so the order of loads and ticks within a test matters.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/wait_modes.h"
#include "graphics/animation.h"
#include "graphics/blit.h"
#include "graphics/drawing_program.h"
#include "graphics_fixture.h"
#include "support/asm.h"
#include "support/engine_harness.h"
#include "text/text_state.h"
#include "text/text_fixture.h"

namespace qelta::test {
namespace {

// Twelve set bits, one for each phase, so a slot with this mask runs whatever the phase is.
constexpr int32_t kFullMask = 0xFFF;

class Animation : public GraphicsFixture {
 protected:
  void SetUp() override {
    GraphicsFixture::SetUp();
    Make(1, 0, 16, 8, 8);
    // With stepping at 0 a tick leaves the slots where they are, and the tests that load slots
    // directly would see nothing drawn.
    e().graphics.animation.stepping = 1;
  }
  AnimationSlot& slot(int i) { return e().graphics.animation.slots[size_t(i)]; }
  // Overwrites just the first elements of the slot's program; what an earlier load left behind
  // them stays. The program must fit the slot's area, as the copy doesn't check.
  void Load(int i, std::vector<int32_t> program, int32_t mask = kFullMask) {
    std::copy(program.begin(), program.end(), slot(i).program.begin());
    slot(i).phase_mask = mask;
    StartAnimation(e(), i);
  }
  // Ticks n times; returns on which of them (1-based) pixel (x, y) of window 1 was drawn, the
  // pixel being cleared before each tick.
  std::vector<int> DrawnOn(int n, int x = 0, int y = 0) {
    std::vector<int> ticks;
    for (int t = 1; t <= n; ++t) {
      // Clearing first ties a nonzero pixel to this tick. Drawing with colour 0 would go unnoticed
      // here, so the test programs use other colours.
      P8(1, x, y) = 0;
      AnimationTick(e());
      if (P8(1, x, y)) ticks.push_back(t);
    }
    return ticks;
  }
  std::vector<std::string> Notes() const {
    std::vector<std::string> out;
    for (const auto& l : log.lines)
      if (l.rfind("note\t", 0) == 0) out.push_back(l);
    return out;
  }
  // cls with palette colour 5 on window 1 at (x, 0), 1 x 1, not presented.
  static std::vector<int32_t> Dot(int x = 0) { return {-10, 0, 5, 1, x, 0, 1, 1}; }
};

std::vector<int32_t> Join(std::initializer_list<std::vector<int32_t>> parts) {
  std::vector<int32_t> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST_F(Animation, CopyWaitThreeAndJumpDrawsEveryFourthTick) {
  Make(2, 0, 16, 8, 8);
  P8(2, 0, 0) = 9;
  // copy (palette key -1) window 2 -> window 1, wait 3, jump 0.
  Load(0, {-8, 0, -1, 2, 0, 0, 1, 1, 1, 0, 0, -2, 3, -3, 0});
  // A wait of n makes the cycle n + 1 ticks long: tick 1 draws and sets the delay to 3, ticks 2 to
  // 4 use it up, and tick 5 jumps back and draws.
  EXPECT_EQ(DrawnOn(13), (std::vector<int>{1, 5, 9, 13}));
}

TEST_F(Animation, PhaseFlagsSelectTheTicksASlotRunsOn) {
  // Flags 1, 0, 1, 0, ...: f0 is bit 11.
  Load(0, Join({Dot(), {-2, 0, -3, 0}}), 0b101010101010);
  // Flags with an even index are set, yet the even ticks draw, so the first tick after loading
  // tests a flag with an odd index.
  EXPECT_EQ(DrawnOn(6), (std::vector<int>{2, 4, 6}));
  Load(1, Join({Dot(1), {-2, 0, -3, 0}}), 0);
  EXPECT_TRUE(DrawnOn(24, 1).empty());  // a mask of 0 never runs
}

TEST_F(Animation, SteppingOffKeepsPositionsAndDelays) {
  Load(0, Join({Dot(), {-2, 2}, Dot(1), {-2, 0, -3, 0}}));
  AnimationTick(e());  // draws the first dot and waits 2
  EXPECT_EQ(slot(0).delay, 2);
  e().graphics.animation.stepping = 0;
  for (int i = 0; i < 5; ++i) AnimationTick(e());
  EXPECT_EQ(slot(0).delay, 2);
  // The first dot takes 8 integers and the wait 2, so the slot stands at the second dot.
  EXPECT_EQ(slot(0).position, 10);
  EXPECT_EQ(e().graphics.animation.phase, 5);  // the phase moved on all the same
  e().graphics.animation.stepping = 1;
  // The kept delay of 2 has to run out first, and the third tick then draws the second dot.
  EXPECT_TRUE(DrawnOn(2, 1).empty());
  EXPECT_EQ(DrawnOn(1, 1), (std::vector<int>{1}));
}

TEST_F(Animation, EndedProgramRestartsFromItsStart) {
  Load(0, Join({Dot(), {-1}}));
  // The end code is reached in the same tick as the dot. It clears active and puts the position
  // back to 0, so setting active again is enough for another run.
  EXPECT_EQ(DrawnOn(3), (std::vector<int>{1}));
  EXPECT_EQ(slot(0).active, 0);
  EXPECT_EQ(slot(0).position, 0);
  slot(0).active = 1;  // as _anime 0, 1, -1, -1
  EXPECT_EQ(DrawnOn(1), (std::vector<int>{1}));
}

TEST_F(Animation, OnlyTheSteppedSlotsRun) {
  Load(0, Join({Dot(0), {-2, 0, -3, 0}}));
  Load(1, Join({Dot(1), {-2, 0, -3, 0}}));
  e().graphics.animation.stepped = 1;
  EXPECT_EQ(DrawnOn(2, 0).size(), 2u);
  EXPECT_TRUE(DrawnOn(2, 1).empty());
  EXPECT_EQ(slot(1).position, 0);
}

TEST_F(Animation, FaultyProgramsStopTheirSlotOnly) {
  struct Case {
    const char* what;
    std::vector<int32_t> program;
  } cases[] = {
      {"jump outside", {-3, 2048}},
      {"negative jump", {-3, -1}},
      {"unknown code", {-47}},
      {"loop without a wait", {-3, 0}},
      {"window outside the table", {-10, 0, 5, 261, 0, 0, 1, 1}},
      {"channel outside 0-2", {-42, 3, 1, 0, 0, 1, 1, 0, 1, 0, 0}},
  };
  Load(1, Join({Dot(1), {-2, 0, -3, 0}}));
  for (const Case& c : cases) {
    // Cleared for each case so that the count below covers this fault alone.
    log.lines.clear();
    Load(0, c.program);
    AnimationTick(e());
    EXPECT_EQ(slot(0).active, 0) << c.what;
    // The case that jumps to itself without a wait would never leave the tick on its own, so
    // reaching this line also shows that the loop is cut off.
    EXPECT_EQ(Notes().size(), 1u) << c.what;
    EXPECT_EQ(slot(1).active, 1) << c.what;
  }
  // Operands running past the program area; a wait at its very end leaves position 2048.
  Load(0, {});
  // The code sits in the last element, 2047, and its operands would start at 2048, outside the
  // program.
  slot(0).position = 2047;
  slot(0).program[2047] = -10;
  AnimationTick(e());
  EXPECT_EQ(slot(0).active, 0);
  // Load writes elements 0 and 1, and the two at the end are set afterwards. The jump leads to the
  // wait at 2046, which leaves position 2048. That is accepted until the next tick tries to read a
  // code there.
  Load(0, {-3, 2046});
  slot(0).program[2046] = -2;
  slot(0).program[2047] = 0;
  AnimationTick(e());
  EXPECT_EQ(slot(0).position, 2048);
  AnimationTick(e());
  EXPECT_EQ(slot(0).active, 0);
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(Animation, ProgramEffectsNeverTouchARunningGradualCopy) {
  Make(2, 0, 16, 8, 8);
  ASSERT_EQ(Copy(e(), 1, -1, false, At{2, 0, 0}, 16, 8, At{0, 0, 0}, true), 1);
  // A copy by value, so later changes to the engine's state can't change what it is compared with.
  const GradualEffect before = e().graphics.copy;
  // copy with effect 3 onto the shown window 0, then onto the off-screen window 1.
  P8(2, 0, 0) = 4;
  // The first command copies 4 x 4 from window 2 to (8, 0) on window 0, the second 1 x 1 to (0, 0)
  // on window 1. Both start at the source pixel set to 4, so a zero at the first target shows that
  // this copy was left out.
  Load(0, {-4, 3, -1, 2, 0, 0, 4, 4, 0, 8, 0, -4, 3, -1, 2, 0, 0, 1, 1, 1, 0, 0, -1});
  AnimationTick(e());
  EXPECT_EQ(e().graphics.copy.effect, before.effect);
  EXPECT_EQ(e().graphics.copy.source, before.source);
  EXPECT_EQ(e().graphics.copy.x, before.x);
  EXPECT_EQ(P8(0, 8, 0), 0);  // nothing drawn on the shown window
  EXPECT_EQ(P8(1, 0, 0), 4);  // drawn at once off screen
}

TEST_F(Animation, IconProgramsTakeNoJumpsOrWaits) {
  std::vector<int32_t> program = Join({Dot(), {-1}});
  EXPECT_EQ(RunDrawingCommand(e(), program, 0, CommandSet::Icon).kind, CommandOutcome::Drew);
  // Index 8 is the end code right behind the eight integers of the dot.
  EXPECT_EQ(RunDrawingCommand(e(), program, 8, CommandSet::Icon).kind, CommandOutcome::End);
  const std::vector<int32_t> jump = {-3, 0}, blend = {-46, 0, 0, 0, 1, 1, 0, 0, 0};
  EXPECT_EQ(RunDrawingCommand(e(), jump, 0, CommandSet::Icon).kind, CommandOutcome::Fault);
  EXPECT_EQ(RunDrawingCommand(e(), blend, 0, CommandSet::Icon).kind, CommandOutcome::Fault);
  // The same jump is accepted here, so the fault above comes from the command set and not from the
  // operands. It is reported as an outcome for the caller to follow.
  EXPECT_EQ(RunDrawingCommand(e(), jump, 0, CommandSet::Animation).kind, CommandOutcome::Jump);
}

TEST(AnimationOps, ScriptSetsSlotsAndStepsThem) {
  Harness h;
  uint32_t colour7 = 0;
  h.at_end = [&](Engine& e) { colour7 = e.graphics.palette.logical[7]; };
  h.Run(Asm(R"(
      _set_anime_value 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1
      _set_anime_data 2, 0, -6, 0, 7, 0, 1, 1, 1, 1, -1
      _anime 2, 1, -1, -1
      _anime_on
      _wait 60
      _anime_off
      _end
  )"));
  const Picture& p = h.backend.presented();
  // Checked first, because a zero colour would also match a pixel that was never drawn.
  EXPECT_NE(colour7, 0u);
  EXPECT_EQ(p.pixels[p.width + 1], colour7);  // the dot at (1, 1), presented
  EXPECT_EQ(p.pixels[p.width + 2], 0u);
  EXPECT_TRUE(h.boxes().empty());
}

TEST(AnimationOps, RefusedNumbersStopTheEngine) {
  struct Case {
    const char* line;
    const char* message;
  } cases[] = {
      {"_anime 32, 1, 0, 0", "anime 番号が高すぎますす (_anime)"},
      {"_anime -1, 1, 0, 0", "anime 番号が高すぎますす (_anime)"},
      {"_set_anime_value 40, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1", "anime 番号が高すぎますす (_set_anime_value)"},
      {"_set_anime_data 32, 0, 1", "anime 番号が高すぎますす (_set_anime_data)"},
      {"_set_anime_data 0, 2049, 1", "anime data が多すぎます (_set_anime_dataa)"},
      {"_set_anime_max 0", "anime 番号が高すぎますす (_set_anime_max)"},
      {"_set_anime_max 33", "anime 番号が高すぎますす (_set_anime_max)"},
  };
  for (const Case& c : cases) {
    Harness h;
    // R5 is set right after the refused instruction, so a 0 in it shows that the script went no
    // further.
    h.Run(Asm(std::string(c.line) + "\n_let R5, 1\n_end\n"));
    ASSERT_EQ(h.boxes().size(), 1u) << c.line;
    EXPECT_NE(h.boxes()[0].find(c.message), std::string::npos) << h.boxes()[0];
    EXPECT_EQ(h.reg(5), 0) << c.line;
  }
}

TEST(AnimationOps, DataPastTheProgramAreaIsDropped) {
  Harness h;
  std::vector<int32_t> program;
  h.at_end = [&](Engine& e) {
    const auto& p = e.graphics.animation.slots[4].program;
    program.assign(p.end() - 2, p.end());
  };
  // Of the first four values, 11 and 12 go to elements 2046 and 2047 and the rest are dropped. A
  // start of 2048 stores nothing but is still accepted, while 2049 is refused.
  h.Run(Asm("_set_anime_data 4, 2046, 11, 12, 13, 14\n_set_anime_data 4, 2048, 15\n_end\n"));
  EXPECT_EQ(program, (std::vector<int32_t>{11, 12}));
  EXPECT_TRUE(h.boxes().empty());
}

// The click-wait mark of messages is an animation slot: it now blinks while the wait lasts.
TEST(AnimatedMark, BlinksDuringTheClickWaitAndStopsAfterIt) {
  // The program paints a 2 x 2 square in colour 9, waits 0, paints it in colour 0, waits 0 and
  // jumps back, so the colour changes on each tick.
  TextRun run;
  run.Start(std::string(R"(
      _set_anime_value 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1
      _set_anime_data 3, 0, -6, 0, 9, 0, 60, 60, 2, 2, -2, 0, -6, 0, 0, 0, 60, 60, 2, 2, -2, 0, -3, 0
      _anime_on
      _wait_mark_anime 3
      _wait_click 0
      _let R7, 1
  )") + kIdle);
  run.Ticks(1);
  ASSERT_EQ(run.mode(), kModeClickWait);
  std::vector<int> seen;
  for (int i = 0; i < 4; ++i) {
    run.Ticks(1);
    seen.push_back(run.pixel(60, 60));
  }
  EXPECT_EQ(seen, (std::vector<int>{9, 0, 9, 0}));
  const Picture& p = run.backend.presented();
  // The fourth sample was colour 0, so the presented picture must show that palette entry, not
  // just the window's pixel.
  EXPECT_EQ(p.pixels[size_t(60) * p.width + 60], run.e().graphics.palette.logical[0]);
  run.e().platform.events->DrainInput();
  // The click is dated one tick ahead so that it falls within the two ticks run next.
  run.backend.SetInput(Input(std::to_string(run.tick() + 1) + " click 5 5"));
  run.Ticks(2);
  EXPECT_EQ(run.reg(7), 1);
  // The program loops for ever and has no end code, so it is the end of the click wait that stops
  // the slot.
  EXPECT_EQ(run.e().graphics.animation.slots[3].active, 0);
}

}  // namespace
}  // namespace qelta::test
