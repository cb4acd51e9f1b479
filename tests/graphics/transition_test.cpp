#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/wait_modes.h"
#include "graphics/blit.h"
#include "graphics/blocking_transitions.h"
#include "graphics/gradual_effects.h"
#include "graphics/levels.h"
#include "graphics/transition_tables.h"
#include "graphics_fixture.h"
#include "support/asm.h"
#include "support/engine_harness.h"

namespace qelta::test {
namespace {

// Keeps every presentation with the virtual time it happened at.
class Recorder : public Display {
 public:
  explicit Recorder(HeadlessBackend& backend) : backend_(backend) {}
  bool OpenMainWindow(int w, int h, int sx, int sy, const std::string& c) override {
    return backend_.OpenMainWindow(w, h, sx, sy, c);
  }
  void CloseMainWindow() override {}
  void Present(const Picture& picture, const Rect& changed) override {
    backend_.Present(picture, changed);
    frames.push_back({backend_.now_us() / 1000, changed, backend_.presented()});
  }
  struct Frame {
    uint64_t ms;
    Rect changed;
    Picture picture;
  };
  std::vector<Frame> frames;

 private:
  HeadlessBackend& backend_;
};

class Transitions : public GraphicsFixture {
 protected:
  // A screen of w x h in 24 bits, the source window 1 (rows x h high) with a picture of its own.
  void Screen(int w, int h, int source_rows = 1) {
    Start(w, h);
    ASSERT_EQ(CreateDIB(e(), 0, 24), 1);
    BuildTransitionTables(e());
    Make(1, 0, w, h * source_rows, 24);
    for (int y = 0; y < h * source_rows; ++y)
      for (int x = 0; x < w; ++x) Set24(1, x, y, uint8_t(x), uint8_t(y), uint8_t(200));
    e().platform.display = &recorder;
    recorder.frames.clear();
  }
  bool ScreenShowsSource(const Picture& p, int x, int y) const {
    return p.pixels[size_t(y) * p.width + x] == (200u << 16 | uint32_t(uint8_t(y)) << 8 | uint8_t(x));
  }
  bool AllShowsSource(const Picture& p) const {
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x)
        if (!ScreenShowsSource(p, x, y)) return false;
    return true;
  }
  uint32_t now() { return NowMs(e()); }

  Recorder recorder{backend};
};

TEST_F(Transitions, EveryWipeEndsWithTheWholeSourceShown) {
  for (int type : {-3, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 14, 15, 16, 100}) {
    Screen(72, 50, type == 14 ? 2 : 1);
    RunBlockingTransition(e(), type, 0, 1);
    ASSERT_FALSE(recorder.frames.empty()) << type;
    EXPECT_TRUE(AllShowsSource(recorder.frames.back().picture)) << type;
    for (int y = 0; y < 50; ++y) EXPECT_EQ(Bgr(0, 71, y), "71," + std::to_string(y) + ",200") << type;
  }
}

TEST_F(Transitions, FramesFollowTheirTimesAndBands) {
  struct Case {
    int type;
    uint32_t duration;  // ms
    int shown_after_first;  // rows (type 1) or columns (type 2) showing the source after frame 0
  } cases[] = {{1, 400, 24}, {2, 400, 32}};
  for (const Case& c : cases) {
    Screen(72, 50);
    const uint32_t start = now();
    RunBlockingTransition(e(), c.type, 0, 1);
    EXPECT_EQ(now() - start, c.duration) << c.type;
    const Picture& first = recorder.frames.front().picture;
    EXPECT_EQ(recorder.frames.front().ms, start) << c.type;
    if (c.type == 1) {
      EXPECT_TRUE(ScreenShowsSource(first, 71, 23));
      EXPECT_FALSE(ScreenShowsSource(first, 0, 24));
    } else {
      EXPECT_TRUE(ScreenShowsSource(first, 31, 49));
      EXPECT_FALSE(ScreenShowsSource(first, 32, 0));
    }
    // The second frame comes one period later.
    EXPECT_EQ(recorder.frames[1].ms, start + 20) << c.type;
  }
}

TEST_F(Transitions, CellsSpiralInwardFiveMillisecondsApart) {
  Screen(100, 80);  // a 16 x 12 grid of 40-pixel cells, most of it outside this screen
  const uint32_t start = now();
  RunBlockingTransition(e(), 5, 0, 1);
  EXPECT_EQ(now() - start, 192u * 5);
  // The first cells run along the top: (0, 0), then (1, 0), then (2, 0), clipped to the screen.
  ASSERT_GE(recorder.frames.size(), 3u);
  const Picture& second = recorder.frames[1].picture;
  EXPECT_TRUE(ScreenShowsSource(second, 79, 39));
  EXPECT_FALSE(ScreenShowsSource(second, 80, 0));
  EXPECT_FALSE(ScreenShowsSource(second, 0, 40));
  EXPECT_EQ(recorder.frames[1].ms, start + 5);
  EXPECT_EQ(recorder.frames[2].changed.right, 100);
}

TEST_F(Transitions, DropInShowsTheLowerHalfFortyRowsDownFirst) {
  Screen(32, 60, 2);
  RunBlockingTransition(e(), 12, 0, 1);
  ASSERT_EQ(recorder.frames.size(), 2u);
  const Picture& first = recorder.frames[0].picture;
  EXPECT_EQ(first.pixels[size_t(10) * 32 + 5], 0u);  // the top 40 rows are black
  // Row 40 shows source row 60 (green byte 60).
  EXPECT_EQ(first.pixels[size_t(40) * 32 + 5], 200u << 16 | 60u << 8 | 5u);
  EXPECT_GE(recorder.frames[1].ms, recorder.frames[0].ms + 10);
  EXPECT_EQ(Bgr(0, 5, 0), "5,60,200");
  EXPECT_EQ(Bgr(0, 5, 59), "5,119,200");
  // A source without the lower half: the rows it lacks are not read.
  Screen(32, 60, 1);
  RunBlockingTransition(e(), 12, 0, 1);
  EXPECT_EQ(Bgr(0, 5, 50), "0,0,0");
}

TEST_F(Transitions, InputEndsTheLoopEarlyAndIsRemoved) {
  Screen(72, 50);
  backend.SetInput(Input("2 key SPACE"));  // due at 110 ms
  const uint32_t start = now();
  RunBlockingTransition(e(), 9, 0, 1);
  EXPECT_LT(now() - start, 16u * 40);
  EXPECT_TRUE(AllShowsSource(recorder.frames.back().picture));
  EXPECT_FALSE(backend.InputQueued());
  // Type 15 neither ends early nor removes the input.
  Screen(72, 50);
  backend.SetInput(Input("2 key SPACE"));
  const uint32_t start15 = now();
  RunBlockingTransition(e(), 15, 0, 1);
  EXPECT_EQ(now() - start15, 48u * 25);
  EXPECT_TRUE(backend.InputQueued());
}

TEST_F(Transitions, ScrollWithoutStepOrRoomOnlyCopiesTheFinalPart) {
  struct Case {
    const char* what;
    int32_t step, end;
    uint32_t duration;
    int top_row;  // the source row now at the top of the destination
  } cases[] = {
      {"down", 10, 100, 6 * 30, 50},        // (100 - 50) / 10 + 1 frames
      {"up", -25, 100, 3 * 30, 0},
      {"no step", 0, 100, 0, 0},
      {"end above the destination's rows", 4, 30, 0, 0},
      {"end past the source", 10, 5000, 6 * 30, 50},  // held to the source's 100 rows
  };
  for (const Case& c : cases) {
    Screen(40, 50, 2);
    const uint32_t start = now();
    RunBlockingScroll(e(), 0, 1, 30, c.step, c.end);
    EXPECT_EQ(now() - start, c.duration) << c.what;
    EXPECT_EQ(Bgr(0, 3, 0), "3," + std::to_string(c.top_row) + ",200") << c.what;
  }
}

TEST_F(Transitions, TablesAreBuiltAtStartAndHoldTheirValues) {
  const TransitionTables& t = e().graphics.transitions;
  EXPECT_EQ(t.width, 16);
  EXPECT_EQ(t.height, 8);
  EXPECT_EQ(t.sine[31][32], 252);
  EXPECT_EQ(t.sine[31][96], 4);
  EXPECT_EQ(t.sine[0][5], 128);
  EXPECT_EQ(t.sine[10][16], 156);  // 10 x sin(pi / 4) x 4 = 28.28
  EXPECT_EQ(t.ramp[0][0], 255);
  EXPECT_EQ(t.ramp[128][10], 9);
  EXPECT_EQ(t.ramp[255][255], 0);
}

class MaskTransitions : public Transitions {
 protected:
  // P0 red, P1 (background) blue 100, P2 (layer) green 200, P3 the mask: column x holds 16x.
  void Pictures(int w, int h, int rows = 4) {
    Screen(w, h, 1);
    Make(1, 0, w, h * rows, 24);
    for (int y = 0; y < h * rows; ++y)
      for (int x = 0; x < w; ++x) {
        switch (y / h) {
          case 0: Set24(1, x, y, 0, 0, 255); break;
          case 1: Set24(1, x, y, 100, 0, 0); break;
          case 2: Set24(1, x, y, 0, 200, 0); break;
          default: Set24(1, x, y, uint8_t(std::min(255, 16 * x)), 7, 7); break;
        }
      }
  }
  // The composite of layer a over background b with mask m.
  static int Mix(int a, int b, int m) { return m == 255 ? b : Weigh(a, b, m); }
};

TEST_F(MaskTransitions, EveryTypeEndsWithTheFullComposite) {
  for (int type : {101, 102, 103, 104, 105, 106, 107, 108, 110, 111, 120}) {
    Pictures(17, 8);
    RunBlockingTransition(e(), type, 0, 1);
    for (int x : {0, 5, 15, 16}) {
      const int m = std::min(255, 16 * x);
      EXPECT_EQ(Bgr(0, x, 3), std::to_string(Mix(0, 100, m)) + "," + std::to_string(Mix(200, 0, m)) + ",0")
          << type << " at " << x;
    }
  }
  // Type 109: the layer is picture 0, the mask picture 2 (green 200 in its blue byte: 0).
  Pictures(17, 8);
  RunBlockingTransition(e(), 109, 0, 1);
  EXPECT_EQ(Bgr(0, 4, 2), "0,0,255");
}

TEST_F(MaskTransitions, RowsAppearInTheirFrames) {
  Pictures(16, 32);
  RunBlockingTransition(e(), 103, 0, 1);
  ASSERT_GE(recorder.frames.size(), 16u);
  // Frame 0 composites rows 0, 16; frame 1 adds rows 1, 17. Column 0 has mask 0: the layer.
  const Picture& f0 = recorder.frames[0].picture;
  const Picture& f1 = recorder.frames[1].picture;
  auto green = [](const Picture& p, int y) { return (p.pixels[size_t(y) * p.width] >> 8) & 0xFF; };
  EXPECT_EQ(green(f0, 0), 200u);
  EXPECT_EQ(green(f0, 16), 200u);
  EXPECT_EQ(green(f0, 1), 0u);
  EXPECT_EQ(green(f1, 1), 200u);
  EXPECT_EQ(green(f1, 2), 0u);
}

TEST_F(MaskTransitions, ShortSourcesAndEightBitWindowsAreHandled) {
  Pictures(16, 8, 3);  // no mask picture
  RunBlockingTransition(e(), 101, 0, 1);
  EXPECT_EQ(Bgr(0, 3, 3), "100,0,0");  // the background only
  Pictures(16, 8, 1);  // only P0: nothing to composite from
  RunBlockingTransition(e(), 111, 0, 1);
  Pictures(16, 8);
  ASSERT_EQ(CreateDIB(e(), 0, 8), 1);
  log.lines.clear();
  RunBlockingTransition(e(), 110, 0, 1);
  EXPECT_EQ(P8(0, 0, 0), 0);
  ASSERT_EQ(log.lines.size(), 1u);
  EXPECT_NE(log.lines[0].find("24-bit"), std::string::npos);
}

// The two frames after the last stored pattern are empty: steps 8 and 9 of effect 17 copy
// nothing.
class Patterns : public GraphicsFixture {};

TEST_F(Patterns, TheLastPatternsLastStepsCopyNothing) {
  Make(1, 0, 16, 8, 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x) P8(1, x, y) = 5;
  ASSERT_EQ(Copy(e(), 17, -1, false, At{1, 0, 0}, 16, 8, At{0, 0, 0}, true), 1);
  EnterWaitMode(e(), kModeTransitionSecond);
  for (int step = 0; step < 8; ++step) CopyEffectStep(e());
  EXPECT_EQ(P8(0, 0, 0), 5);  // frame 7 is full
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x) P8(0, x, y) = 9;
  CopyEffectStep(e());
  CopyEffectStep(e());
  EXPECT_EQ(CurrentWaitMode(e()), kModeRun);
  EXPECT_EQ(P8(0, 3, 3), 9);
}

TEST_F(Patterns, OrderedEffectCopiesOneCodeAStep) {
  Make(1, 0, 16, 8, 8);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x) P8(1, x, y) = 1;
  ASSERT_EQ(Copy(e(), 1, -1, false, At{1, 0, 0}, 8, 4, At{0, 0, 0}, true), 1);
  EnterWaitMode(e(), kModeTransitionSecond);
  auto rows = [&] {
    std::vector<std::string> out;
    for (int y = 0; y < 4; ++y) {
      std::string row;
      for (int x = 0; x < 8; ++x) row += P8(0, x, y) ? '#' : '.';
      out.push_back(row);
    }
    return out;
  };
  CopyEffectStep(e());  // step 0 copies nothing
  EXPECT_EQ(rows(), (std::vector<std::string>{"........", "........", "........", "........"}));
  CopyEffectStep(e());  // step 1: code 0
  EXPECT_EQ(rows(), (std::vector<std::string>{"#.......", "..#.....", "......#.", "....#..."}));
  CopyEffectStep(e());  // step 2 adds code 1
  EXPECT_EQ(rows(), (std::vector<std::string>{"##......", "..##....", "......##", "....##.."}));
}

TEST(PatternScripts, SetCaptureAndDrawPatterns) {
  Harness h;
  std::vector<uint8_t> frames, strip;
  h.at_end = [&](Engine& e) {
    frames.assign(e.graphics.copy_patterns.begin(), e.graphics.copy_patterns.begin() + 16);
    const Surface& s = *e.graphics.windows[2].surface;
    strip.assign(s.Row(1), s.Row(1) + 16);
  };
  h.Run(Asm(R"(
      _set_copy_pat 0x04030201, 0x08070605, 0x0C0B0A09, 0x100F0E0D, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0
      create_window 1, 0, 0, 0, 64, 8, 0, 0
      create_window 2, 0, 0, 0, 64, 8, 0, 0
      _cls 0, 3, 1, 0, 0, 64, 8
      _cls 0, 0, 1, 2, 0, 1, 8          ; frame 0, column 2 is background
      _cls 0, 0, 1, 8, 1, 8, 1          ; frame 1, row 1 is background
      GetCopyPat 1, 0, 3, 0, 0
      SetCopyPat 2, 6, 3, 0, 0
      _end
  )"));
  // Pattern 2: value k holds four rows of frame k / 2, the lowest byte the topmost.
  EXPECT_EQ(frames, (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}));
  // Pattern 3 drawn back: frame 0's column 2 and frame 1's row 1 stay unwritten.
  EXPECT_EQ(strip, (std::vector<uint8_t>{6, 6, 0, 6, 6, 6, 6, 6, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_TRUE(h.boxes().empty());
}

TEST(PatternScripts, PatternNumbersOutsideTwoToSeventeenStopTheEngine) {
  for (const char* line : {"GetCopyPat 0, 0, 1, 0, 0", "GetCopyPat 0, 0, 18, 0, 0", "SetCopyPat 0, 0, 18, 0, 0",
                           "GetCopyPat 5, 0, 2, 0, 0"}) {
    Harness h;
    h.Run(Asm(std::string(line) + "\n_let R5, 1\n_end\n"));
    ASSERT_EQ(h.boxes().size(), 1u) << line;
    EXPECT_NE(h.boxes()[0].find(std::string(line).substr(0, 10) + " に失敗しました"), std::string::npos) << h.boxes()[0];
    EXPECT_EQ(h.reg(5), 0);
  }
}

TEST(TransitionScripts, BlockingOpsRunInsideTheInstruction) {
  Harness h;
  h.Run(Asm(R"(
      _set_window_color 0, 24
      create_window 1, 0, 0, 0, 32, 32, 0, 0
      _set_window_color 1, 24
      _cls_rgb 0, 0x0000FF, 1, 0, 0, 32, 32
      _get_time R10
      _effect 6, 0, 1                 ; no _effect_init: the tables are there from the start
      _get_time R11
      extend00.9 {01 02}              ; an unknown sub-operation: its warning, then the next one
      _effect_init
      _let R12, 1
      _end
  )"));
  EXPECT_EQ(h.reg(11) - h.reg(10), 400);
  EXPECT_EQ(h.reg(12), 1);
  ASSERT_EQ(h.boxes().size(), 1u);
  EXPECT_NE(h.boxes()[0].find("未定義命令です extend00"), std::string::npos);
  EXPECT_EQ(h.backend.presented().pixels[0], 0xFF0000u);
}

}  // namespace
}  // namespace qelta::test
