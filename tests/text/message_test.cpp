// Typed messages with the box font (16 pixels: full-width cells 16 x 16, half-width 8 x 16,
// each glyph a solid block one pixel smaller than its cell): wrapping, pages, click waits,
// typing speeds, layout characters and commands, text areas, the mark and the mes lib.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/encoding.h"
#include "text/message_input.h"
#include "text/text_draw.h"
#include "text_fixture.h"
#include "text/text_state.h"
#include "input/input_state.h"

namespace qelta::test {
namespace {

constexpr uint8_t kInk = 255;  // TextColor's start value

// Full-width characters in Shift-JIS, as the assembler writes the script's UTF-8 text.
std::string Kana(int n) {
  static const char* kRow = "あいうえおかきくけこさしすせそたちつてとなにぬねのはひふへほ";
  std::string s;
  std::string utf8 = kRow;
  for (int i = 0; i < n; ++i) s += utf8.substr(3 * (i % 30), 3);
  return s;
}

// Inked cells of a row of full-width cells from (x, y): '#' where the cell's top left pixel is ink.
std::string Cells(TextRun& run, int x, int y, int n, int step = 16) {
  std::string out;
  for (int i = 0; i < n; ++i) out += run.pixel(x + i * step, y) == kInk ? '#' : '.';
  return out;
}

uint32_t Presented(TextRun& run, int x, int y) {
  const Picture& p = run.backend.presented();
  return p.pixels.empty() ? 0 : p.pixels[size_t(y) * p.width + x];
}

size_t CharsTyped(TextRun& run) { return run.e().text.message.position / 2; }

TEST(Messages, WrapAtTheAreaEdgeWaitWhenItIsFullAndGoOnOnANewPageAfterTheClick) {
  TextRun run;
  run.Start(R"(
      _mes_area 0, 10, 20, 100, 40
      _mes 0, ")" + Kana(15) + "\"\n" + kIdle);
  run.Ticks(1);
  // Six cells fit a line of 100 pixels (10 + 6 x 16 = 106 <= 110); two lines fit 40 pixels.
  EXPECT_EQ(run.mode(), kModeClickWait);
  EXPECT_EQ(Cells(run, 10, 20, 7), "######.");
  EXPECT_EQ(Cells(run, 10, 36, 7), "######.");
  EXPECT_EQ(Cells(run, 10, 52, 7), ".......");
  EXPECT_EQ(CharsTyped(run), 12u);
  EXPECT_EQ(run.window(0).cursor_x, 10);  // the 13th character wrapped, then found no room
  EXPECT_EQ(run.window(0).cursor_y, 52);

  // The click ends the wait between ticks; the same tick types the next page.
  EndClickWait(run.e(), 1);
  EXPECT_EQ(run.mode(), kModeTyping);
  EXPECT_EQ(run.e().text.message.click_wait_input, 1);
  EXPECT_EQ(Cells(run, 10, 20, 6), "......");  // the area was cleared
  EXPECT_EQ(run.window(0).cursor_y, 20);
  run.Ticks(1);
  EXPECT_EQ(run.tick(), 2u);
  EXPECT_EQ(Cells(run, 10, 20, 6), "###...");
  EXPECT_EQ(run.mode(), kModeRun);
  EXPECT_EQ(Presented(run, 42, 20), 0xFFFFFFu) << "typed text is presented";
}

TEST(Messages, OnlyClosingPunctuationMayUseTheMarginReserve) {
  struct Case {
    const char* text;
    int cursor_x, cursor_y;
  };
  const Case cases[] = {
      {"あいうえお」", 106, 20},  // the bracket (first byte 0x81) fits into the reserve
      {"あいうえおか", 26, 36},   // a kana at the same place wraps
      {"あいうえ、", 90, 20},
  };
  for (const Case& c : cases) {
    TextRun run;
    run.Start(std::string(R"(
        _mes_area 0, 10, 20, 100, 100
        _mes_margin 0, 16
        _mes 0, ")") + c.text + "\"\n" + kIdle);
    run.Ticks(1);
    EXPECT_EQ(run.window(0).cursor_x, c.cursor_x) << c.text;
    EXPECT_EQ(run.window(0).cursor_y, c.cursor_y) << c.text;
  }
}

TEST(Messages, LinesAfterTheIndentCharacterStartRightOfItAlsoOnANewPage) {
  TextRun run;
  run.Start(std::string(R"(
      _mes_area 0, 10, 20, 100, 32
      _mes_indent_char 0, "「"
      _mes 0, "「)") + Kana(14) + "\"\n" + kIdle);
  run.Ticks(1);
  EXPECT_EQ(Cells(run, 10, 20, 6), "######");
  EXPECT_EQ(Cells(run, 10, 36, 6), ".#####");  // the second line starts at the bracket's right
  EXPECT_EQ(run.mode(), kModeClickWait);
  EndClickWait(run.e(), 13);
  run.Ticks(1);
  EXPECT_EQ(Cells(run, 10, 20, 6), ".####.") << "the new page keeps the indent";
  EXPECT_EQ(run.e().text.message.click_wait_input, 13);
}

TEST(Messages, TypingSpeedFollowsRegister1023) {
  struct Case {
    int speed;
    std::vector<size_t> typed;  // characters typed after ticks 1, 2, 3, ...
  };
  const Case cases[] = {
      {0, {30}},                   // the whole page inside _mes
      {7, {1, 2, 3, 4, 5}},
      {5, {3, 6, 9}},
      {9, {1, 1, 1, 2, 2, 2, 3}},  // one character every third step
      {-2, {10, 20, 30}},
  };
  for (const Case& c : cases) {
    TextRun run;
    run.Start("_let R1023, " + std::to_string(c.speed) + R"(
        _mes_area 0, 0, 0, 800, 100
        _mes 0, ")" + Kana(30) + "\"\n" + kIdle);
    for (size_t t = 0; t < c.typed.size(); ++t) {
      run.Ticks(1);
      EXPECT_EQ(CharsTyped(run), c.typed[t]) << "speed " << c.speed << " after tick " << t + 1;
    }
    EXPECT_EQ(run.mode() == kModeTyping, c.typed.back() < 30) << "speed " << c.speed;
  }
}

TEST(Messages, ASpeedChangeTakesEffectAtTheNextCharacter) {
  TextRun run;
  run.Start("_let R1023, 7\n_mes_area 0, 0, 0, 800, 100\n_mes 0, \"" + Kana(20) + "\"\n" + kIdle);
  run.Ticks(2);
  EXPECT_EQ(CharsTyped(run), 2u);
  Reg(run.e(), kMessageSpeedRegister) = 4;  // 4 per step
  run.Ticks(1);
  EXPECT_EQ(CharsTyped(run), 6u);
  Reg(run.e(), kMessageSpeedRegister) = 0;
  run.Ticks(1);
  EXPECT_EQ(CharsTyped(run), 20u);
}

TEST(Messages, AColourOverrideLastsForTheRestOfItsMessage) {
  TextRun run;
  run.Start(std::string(R"(
      _mes_area 0, 10, 20, 200, 100
      _mes 0, "AB$C0=5CD"
      _let R10, R1017
      _mes 0, "E"
  )") + kIdle);
  run.Ticks(1);
  EXPECT_EQ(run.pixel(10, 20), kInk);
  EXPECT_EQ(run.pixel(18, 20), kInk);
  EXPECT_EQ(run.pixel(26, 20), 5);
  EXPECT_EQ(run.pixel(34, 20), 5);
  EXPECT_EQ(run.pixel(42, 20), kInk);
  EXPECT_EQ(run.reg(10), 255);
}

TEST(Messages, LayoutCharactersAndCommandsMoveTheCursor) {
  struct Case {
    const char* text;
    int cursor_x, cursor_y;
    size_t typed_bytes;  // the text position afterwards
  };
  const Case cases[] = {
      {"A/B", 18, 36, 3},
      {"A|B/C", 26, 36, 5},               // "|" sets the indent to the cursor
      {"A|B-C", 18, 36, 5},               // "-" puts the indent back to the area's left
      {"A_B", 58, 20, 3},                 // tab stops every 40 pixels from the left edge
      {"#-5", 26, 20, 3},                 // a substituted negative number is not a new line
      {"$%A", 26, 20, 3},                 // "$" and any other byte: that byte as a character
      {"$Q", 18, 20, 2},
      {"$/", 18, 20, 2},
      {"$Cx", 18, 20, 3},                 // unreadable: dropped, "x" is laid out
      {"$C9=1A", 18, 20, 6},              // an override index outside 0-6 is ignored
      {"A$.B$OC", 34, 20, 7},
      {"AB$M1C", 18, 20, 6},              // home
      {"A$M7B", 26, 20, 5},
      {"A/", 10, 36, 2},
  };
  for (const Case& c : cases) {
    TextRun run;
    run.Start(std::string(R"(
        _mes_area 0, 10, 20, 200, 100
        _mes_tab 0, 40
        _mes 0, ")") + c.text + "\"\n" + kIdle);
    run.Ticks(1);
    EXPECT_EQ(run.window(0).cursor_x, c.cursor_x) << c.text;
    EXPECT_EQ(run.window(0).cursor_y, c.cursor_y) << c.text;
    EXPECT_EQ(run.e().text.message.position, c.typed_bytes) << c.text;
    EXPECT_EQ(run.mode(), kModeTimedWait) << c.text << ": the script went on to its idle loop";
  }
}

TEST(Messages, SubstitutedNegativeNumbersStayOnTheirLine) {
  TextRun run;
  run.Start(std::string(R"(
      _let R12, -5
      _mes_area 0, 10, 20, 200, 100
      _mes 0, "$A12X"
  )") + kIdle);
  run.Ticks(1);
  EXPECT_EQ(run.window(0).cursor_x, 10 + 3 * 8);  // "-", "5" and "X"
  EXPECT_EQ(run.window(0).cursor_y, 20);
}

TEST(Messages, AnIndentCharacterThatOpensALineIndentsFromWhereItIsDrawn) {
  TextRun run;
  run.Start(std::string(R"(
      _mes_area 0, 10, 20, 100, 100
      _mes_indent_char 0, "「"
      _mes 0, ")") + Kana(6) + "「" + Kana(7) + "\"\n" + kIdle);
  run.Ticks(1);
  EXPECT_EQ(Cells(run, 10, 36, 6), "######");  // the bracket wrapped to the line start
  EXPECT_EQ(Cells(run, 10, 52, 6), ".##...");  // the following line starts right of it
  EXPECT_EQ(run.window(0).indent, 26);
}

TEST(Messages, RegisterCommandsSetRegisters) {
  TextRun run;
  run.Start(std::string(R"(
      _let R11, 12
      _let R13, 20
      _mes_area 0, 10, 20, 200, 100
      _mes 0, "$BR10=7$bRR11=3$BR14=VR13$H1,R15=9A"
  )") + kIdle);
  run.Ticks(1);
  EXPECT_EQ(run.reg(10), 7);
  EXPECT_EQ(run.reg(12), 3);
  EXPECT_EQ(run.reg(14), run.reg(20));
  EXPECT_EQ(run.reg(15), 9);
  EXPECT_EQ(run.window(0).cursor_x, 18);
}

TEST(Messages, ClickAndPauseCommandsWaitInsideTheMessage) {
  TextRun run;
  run.Start(std::string(R"(
      _mes_area 0, 10, 20, 200, 100
      _mes 0, "A$H0B$W200C"
  )") + kIdle);
  run.Ticks(1);
  EXPECT_EQ(run.mode(), kModeClickWait);
  EXPECT_EQ(run.e().text.message.position, 4u);  // A and the command
  EndClickWait(run.e(), 1);
  EXPECT_EQ(run.pixel(10, 20), kInk) << "a click command does not start a new page";
  run.Ticks(1);  // tick 2: B, then the pause until 110 + 200 ms
  EXPECT_EQ(run.mode(), kModeTimedWait);
  EXPECT_EQ(run.pixel(18, 20), kInk);
  run.Ticks(3);  // ticks 3-5: 165, 220, 275 ms
  EXPECT_EQ(run.mode(), kModeTimedWait);
  run.Ticks(1);  // tick 6, 330 ms: the pause ends
  EXPECT_EQ(run.mode(), kModeTyping);
  EXPECT_EQ(run.pixel(26, 20), 0);
  run.Ticks(1);
  EXPECT_EQ(run.pixel(26, 20), kInk);
  EXPECT_EQ(run.mode(), kModeRun);
}

TEST(Messages, WithSkipWaitsAFullAreaClearsAndGoesOnAtTheNextTick) {
  TextRun run;
  run.Start(R"(
      _skip_wait_on
      _mes_area 0, 10, 20, 100, 16
      _mes 0, ")" + Kana(10) + "\"\n" + kIdle);
  run.Ticks(2);  // _skip_wait_on ends tick 1's slice; tick 2 fills the line
  EXPECT_EQ(run.mode(), kModeClickWait);
  EXPECT_EQ(Cells(run, 10, 20, 6), "######");
  run.Ticks(1);
  EXPECT_EQ(run.mode(), kModeTyping);
  EXPECT_EQ(Cells(run, 10, 20, 6), "......");
  run.Ticks(1);
  EXPECT_EQ(Cells(run, 10, 20, 6), "####..");
  EXPECT_EQ(run.mode(), kModeRun);
}

TEST(Messages, AKeyReleasedSoonAfterTheClickDoesNotCompleteTheNextPage) {
  TextRun run;
  run.Start("_let R1023, 7\n_mes_area 0, 10, 20, 100, 16\n_mes 0, \"" + Kana(18) + "\"\n" + kIdle);
  Engine& e = run.e();
  e.text.settings.click_completes = 1;
  e.text.settings.key_release_delay = 200;
  run.Ticks(8);  // six characters in six ticks, the full line at tick 7, a click-wait tick at 440 ms
  ASSERT_EQ(run.mode(), kModeClickWait);
  ASSERT_EQ(CharsTyped(run), 6u);
  EndClickWait(e, 13);
  TypingInput(e, 13);  // the Enter that ended the wait comes up at once
  run.Ticks(2);
  EXPECT_EQ(CharsTyped(run), 8u);
  TypingInput(e, 32);  // 550 ms: still within 200 ms of the last click-wait tick
  run.Ticks(2);
  EXPECT_EQ(CharsTyped(run), 10u);
  TypingInput(e, 32);  // 660 ms
  run.Ticks(1);
  EXPECT_EQ(CharsTyped(run), 12u) << "the rest of the page at once";
  EXPECT_EQ(run.mode(), kModeClickWait);
}

TEST(Messages, AClickWhileTypingCompletesThePageWhenEnabled) {
  for (int enabled : {0, 1}) {
    TextRun run;
    run.Start("_let R1023, 7\n_mes_area 0, 10, 20, 100, 32\n_mes 0, \"" + Kana(18) + "\"\n" + kIdle);
    run.e().text.settings.click_completes = enabled;
    run.Ticks(2);
    TypingInput(run.e(), 1);
    run.Ticks(1);
    EXPECT_EQ(CharsTyped(run), enabled ? 12u : 3u);
    EXPECT_EQ(run.mode(), enabled ? kModeClickWait : kModeTyping);
    run.Ticks(1);
    EXPECT_EQ(run.e().text.message.chars_per_step, 1) << "the speed is back after the step";
  }
}

TEST(Messages, InputOutsideItsWaitDoesNothing) {
  TextRun run;
  run.Start(std::string(kIdle));
  run.Ticks(1);
  run.e().text.message.click_wait_input = 5;
  EndClickWait(run.e(), 1);
  TypingInput(run.e(), 1);
  EXPECT_EQ(run.mode(), kModeTimedWait);
  EXPECT_EQ(run.e().text.message.click_wait_input, 5);
}

TEST(Messages, TheOverflowWarningNamesTheOperation) {
  TextRun run;
  run.Start("_mes_area 0, 0, 0, 32, 16\n_mes 0, \"" + Kana(3) + "\"\n" + kIdle);
  run.e().text.settings.overflow_warning = 1;
  run.Ticks(1);
  ASSERT_EQ(run.Boxes().size(), 1u);
  EXPECT_NE(run.Boxes()[0].find("メッセージのオーバーフローです。(_mes)"), std::string::npos) << run.Boxes()[0];
  EXPECT_EQ(run.mode(), kModeClickWait);
}

TEST(Messages, TextIsNeverWrittenOutsideTheWindow) {
  TextRun run;
  run.Start(std::string(R"(
      create_window 5, 0, 0, 0, 20, 20, 0, 0
      _set_window_color 5, 24
      _let R1020, 7
      _mes_area 5, -30, -30, 1000, 1000
      _mes 5, "吾輩は猫である。名前はまだ無い。ABC/漢字"
      _let R1021, 0x7FFFFFF0
      _let R1022, -0x7FFFFFF0
      _mes_area 5, 0x7FFFFF00, 0x7FFFFF00, 0x7FFFFFFF, 0x7FFFFFFF
      _mes 5, "あい"
      _let R1021, 0
      _let R1022, 0
      _set_vertical 1
      _mes_area 5, -0x7FFFFFF0, 0, 0x7FFFFFFF, 40
      _mes 5, "あいう"
  )") + kIdle);
  run.Ticks(3);
  EXPECT_TRUE(run.Boxes().empty());
  EXPECT_EQ(run.mode(), kModeTimedWait);
}

TEST(Messages, AWindowOutsideTheTableIsAScriptError) {
  TextRun run;
  run.Start(std::string("_mes 300, \"A\"\n") + kIdle);
  run.Ticks(1);
  ASSERT_EQ(run.Boxes().size(), 1u);
  EXPECT_NE(run.Boxes()[0].find("_mes"), std::string::npos) << run.Boxes()[0];
  EXPECT_TRUE(run.e().stopping);
}

TEST(Messages, VerticalWritingStacksCharactersAndColumnsRightToLeft) {
  TextRun run;
  run.Start(std::string(R"(
      _set_vertical 1
      _mes_area 0, 100, 20, 64, 40
      _mes 0, ")") + Kana(9) + "\"\n" + kIdle);
  run.Ticks(1);
  // Columns of two cells, right to left from x = 164; four columns fit 64 pixels.
  EXPECT_EQ(Cells(run, 100, 20, 4), "####");
  EXPECT_EQ(Cells(run, 100, 36, 4), "####");
  EXPECT_EQ(Cells(run, 100, 52, 4), "....");
  EXPECT_EQ(run.mode(), kModeClickWait);
  EndClickWait(run.e(), 1);
  run.Ticks(1);
  EXPECT_EQ(Cells(run, 100, 20, 4), "...#");  // the new page starts at the right edge
  EXPECT_EQ(Cells(run, 100, 36, 4), "....");
}

TEST(Messages, TheInstantMessageDrawsWithoutPresentingAndDropsWhatDoesNotFit) {
  TextRun run;
  run.Start(R"(
      _let R1023, 9
      _mes_area 0, 10, 20, 100, 16
      _mes_out 0, "A$W500B)" + Kana(10) + "\"\n_let R10, 1\n" + kIdle);
  run.Ticks(1);
  EXPECT_EQ(run.reg(10), 1);
  EXPECT_EQ(run.pixel(10, 20), kInk);
  EXPECT_EQ(run.pixel(18, 20), kInk);  // the pause was passed over
  EXPECT_EQ(Presented(run, 10, 20), 0u);
  EXPECT_EQ(run.mode(), kModeTimedWait);  // the idle loop: nothing waited for the text
}

TEST(Messages, AreaOperationsAndClearModes) {
  TextRun run;
  run.Start(std::string(R"(
      create_window 4, 0, 0, 0, 64, 64, 0, 0
      _cls 0, 9, 4, 0, 0, 64, 64
      _mes_area 0, 10, 20, 100, 40
      _mes 0, "AB"
      _mes_move 0, 50, 60
      _get_window_value R10, 0, 11
      _get_window_value R11, 0, 12
      _mes_clear_color 0, 3
      _mes_clear 0
      _mes_clear_source 0, 4, 0, 0, -1
      _mes_clear_mode 0, 1
      _mes 0, "C"
      _mes_new_page 0
      _get_window_value R12, 0, 11
      _mes_clear_mode 0, 2
      _cls 0, 0, 0, 50, 60, 1, 1
      _mes_clear_home 0
  )") + kIdle);
  run.Ticks(1);
  EXPECT_EQ(run.reg(10), 50 + 16);  // the cursor moved with the area
  EXPECT_EQ(run.reg(11), 60);
  EXPECT_EQ(run.pixel(10, 20), kInk);   // left behind by the move
  EXPECT_EQ(run.pixel(149, 99), 3);     // filled with the clear colour
  EXPECT_EQ(run.pixel(66, 60), 9);      // "C" was copied over from window 4
  EXPECT_EQ(run.pixel(51, 61), 9);
  EXPECT_EQ(run.reg(12), 50);
  EXPECT_EQ(run.pixel(50, 60), 0);      // clear mode 2 does nothing
}

TEST(ClickWaitMark, TheMarkIsErasedWhenTheClickEndsTheWait) {
  TextRun run;
  run.Start(std::string(R"(
      create_window 4, 0, 0, 0, 16, 16, 0, 0
      _cls 0, 6, 4, 0, 0, 16, 16
      _cls 0, 8, 0, 300, 300, 40, 40
      _wait_mark_fill 2, 7, 300, 300, 8, 8
      _wait_click 0
      _wait_mark_copy 2, 4, 0, 0, 4, 4, 0, 320, 320
      _wait_click 0
      _wait_mark_off
      _wait_click 0
      _let R10, 1
  )") + kIdle);
  run.Ticks(1);
  EXPECT_EQ(run.mode(), kModeClickWait);
  EndClickWait(run.e(), 1);
  EXPECT_EQ(run.pixel(300, 300), 7);
  EXPECT_EQ(run.pixel(308, 308), 8);
  run.Ticks(1);
  EndClickWait(run.e(), 1);
  EXPECT_EQ(run.pixel(320, 320), 6);
  EXPECT_EQ(run.pixel(324, 324), 8);
  run.Ticks(1);
  EXPECT_EQ(run.mode(), kModeClickWait);
  EndClickWait(run.e(), 2);
  run.Ticks(1);
  EXPECT_EQ(run.reg(10), 1);
  EXPECT_EQ(run.e().text.message.click_wait_input, 2);
}

TEST(MesLib, WaitMembersEnterTheirModes) {
  TextRun run;
  run.Start(std::string("_mes_wait_input\n") + kIdle);
  run.Ticks(1);
  EXPECT_EQ(run.mode(), kModeMesLibWait);

  TextRun video;
  video.Start(std::string("_mes_wait_video\n_let R10, 1\n") + kIdle);
  video.Ticks(1);
  EXPECT_EQ(video.mode(), kModeMesLibVideo);
  video.Ticks(2);  // no video plays: the mode ends at the next tick
  EXPECT_EQ(video.reg(10), 1);
}

}  // namespace
}  // namespace qelta::test
