/*
 * Drives gradual copies and fills on window 0 step by step, with test loops in place of the
 * engine's ticks. Each test first records an effect with Copy or Cls, which return 1 and leave the
 * pixels alone, then enters the matching wait mode and steps until the step function itself leaves
 * it.
 */
#include "graphics/blit.h"
#include "graphics/gradual_effects.h"
#include "graphics_fixture.h"
#include "host/scheduler.h"

namespace qelta::test {
namespace {

class GradualEffect : public GraphicsFixture {
 protected:
  // Runs the mode's steps as the ticks would; returns the ticks until the mode ended and
  // counts, per pixel of window 0, how many ticks changed it.
  int RunCopy(std::vector<int>* changes) {
    EnterWaitMode(e(), kModeTransitionSecond);
    int ticks = 0;
    // The cap turns an effect that never ends into a failed count instead of a hang.
    while (CurrentWaitMode(e()) == kModeTransitionSecond && ticks < 1000) {
      const std::vector<uint8_t> before = S(0).pixels;
      CopyEffectStep(e());
      ++ticks;
      for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x)
          if (before[y * S(0).stride + x] != P8(0, x, y)) ++(*changes)[y * 16 + x];
    }
    return ticks;
  }
};

TEST_F(GradualEffect, OrderedCopyTakesTenStepsAndWritesEveryPixelOnce) {
  Make(1, 0, 16, 8, 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x) P8(1, x, y) = 1;
  ASSERT_EQ(Copy(e(), 1, -1, false, At{1, 0, 0}, 16, 8, At{0, 0, 0}, true), 1);
  std::vector<int> changes(16 * 8);
  EXPECT_EQ(RunCopy(&changes), 10);
  for (int c : changes) EXPECT_EQ(c, 1);
  EXPECT_EQ(Shown(15, 7), e().graphics.palette.logical[1]);
}

TEST_F(GradualEffect, DelayStretchesEachStepAndKeysStayUnwritten) {
  Make(1, 0, 16, 8, 8);
  for (int x = 0; x < 16; ++x) P8(1, x, 0) = x % 2 ? 3 : 0;
  Reg(e(), kEffectDelayRegister) = 2;
  ASSERT_EQ(Copy(e(), 1, 0, false, At{1, 0, 0}, 16, 1, At{0, 0, 0}, true), 1);
  // Set after Copy has recorded the effect, so a 9 left at the end marks a pixel no step wrote.
  for (int x = 0; x < 16; ++x) P8(0, x, 0) = 9;
  std::vector<int> changes(16 * 8);
  // Ten steps, each lasting delay + 1 = 3 ticks.
  EXPECT_EQ(RunCopy(&changes), 30);
  for (int x = 0; x < 16; ++x) EXPECT_EQ(P8(0, x, 0), x % 2 ? 3 : 9) << x;
}

TEST_F(GradualEffect, PatternFillIsCompleteAfterItsSeventhStep) {
  ASSERT_EQ(Cls(e(), 2, 7, false, At{0, 0, 0}, 16, 8, true), 1);
  EnterWaitMode(e(), kModeTransitionFirst);
  int steps = 0, complete_after = 0;
  while (CurrentWaitMode(e()) == kModeTransitionFirst && steps < 100) {
    FillEffectStep(e());
    ++steps;
    bool all = true;
    for (int y = 0; y < 8; ++y)
      for (int x = 0; x < 16; ++x) all = all && P8(0, x, y) == 7;
    if (all && !complete_after) complete_after = steps;
    // The fill's steps count from 1: the first draws frame 1 (rows 3C 3C 18 00 ...) in every cell.
    if (steps == 1) {
      EXPECT_EQ(P8(0, 2, 0), 7);
      EXPECT_EQ(P8(0, 1, 0), 0);
      // Column 13 is column 5 of the second 8-pixel cell, the last one 3C covers (2 to 5).
      EXPECT_EQ(P8(0, 13, 1), 7);
      EXPECT_EQ(P8(0, 3, 2), 7);
      EXPECT_EQ(P8(0, 2, 2), 0);
      EXPECT_EQ(P8(0, 3, 3), 0);
    }
  }
  EXPECT_EQ(steps, 9);  // steps 1 to 9
  EXPECT_EQ(complete_after, 7);
}

}  // namespace
}  // namespace qelta::test
