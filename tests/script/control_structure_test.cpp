// switch, while, do/loop, if/elseif/else and for, as scripts run them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/asm.h"
#include "support/engine_harness.h"

namespace qelta::test {
namespace {

// The values a script logged with `_let R[200 + R199], value` / `_inc R199`.
constexpr const char* kLog = "_let R[200 + R199], ";

// Rebuilds the log after a run: R199 holds the number of entries and R200 upwards hold the values,
// oldest first. Scripts using Log must leave these registers alone, since the count is taken from
// R199 as it stands at the end.
std::vector<int32_t> Logged(const Harness& h) {
  std::vector<int32_t> out;
  for (int i = 0; i < h.reg(199); ++i) out.push_back(h.reg(200 + i));
  return out;
}

// The value goes into the script text as it is, so it may be an expression such as R1, worked out
// when the line runs. The store comes before the _inc, so the first entry lands in R200.
std::string Log(const std::string& value) { return std::string(kLog) + value + "\n _inc R199\n"; }

// Matches a part of the text, so a message is found whatever else its box says. With no boxes the
// answer is false.
bool BoxSays(const Harness& h, const std::string& text) {
  for (const std::string& box : h.boxes()) {
    if (box.find(text) != std::string::npos) return true;
  }
  return false;
}

TEST(ForLoop, CountsUpDownAndNotAtAll) {
  struct Case {
    int start, end, step;
    std::vector<int32_t> body;
    // The last value the body saw, or the start value if the body never ran: endfor does not leave
    // the counter past the end.
    int32_t counter_after;
  };
  // With 5, 1, -2 the body sees 5, 3 and 1; the next value, -1, would be past the end, so R1 stays
  // 1. With 2, 1, 0 the start is already past the end and the zero step does not make the body
  // run.
  const Case cases[] = {
      {1, 3, 1, {1, 2, 3}, 3},
      {3, 1, 1, {}, 3},
      {5, 1, -2, {5, 3, 1}, 1},
      {1, 5, -1, {}, 1},
      {2, 1, 0, {}, 2},
      {-3, -3, 5, {-3}, -3},
  };
  for (const Case& c : cases) {
    Harness h;
    h.Run(Asm("for R1, " + std::to_string(c.start) + ", " + std::to_string(c.end) + ", " +
              std::to_string(c.step) + "\n" + Log("R1") + "endfor\n_let R2, 7\n_end\n"));
    EXPECT_EQ(Logged(h), c.body) << c.start << " to " << c.end << " step " << c.step;
    EXPECT_EQ(h.reg(1), c.counter_after) << c.start << " to " << c.end << " step " << c.step;
    // Shows that the script went on after the endfor, also when the body was skipped.
    EXPECT_EQ(h.reg(2), 7);
    EXPECT_TRUE(h.boxes().empty());
  }
}

// The counter stays at 5, so only the break can end the loop. It is reached in the fourth round,
// when R10 is 4, and has to leave the for and not just the if around it.
TEST(ForLoop, ZeroStepRunsUntilABreakInsideAnIf) {
  Harness h;
  h.Run(Asm(R"(
      for R1, 5, 5, 0
        _inc R10
        if R10 >= 4
          break
        endif
      endfor
      _let R2, 1
      _end
  )"));
  EXPECT_EQ(h.reg(10), 4);
  EXPECT_EQ(h.reg(1), 5);
  EXPECT_EQ(h.reg(2), 1);
}

TEST(ForLoop, EndforRecordHoldsBodyCounterEndAndStep) {
  Harness h;
  h.Run(Asm("for R7, 1, 9, 4\nendfor\n_end\n"));
  // The for (header and four operands) is followed by the endfor and its record.
  const std::vector<uint8_t>& image = h.image_at_end;
  // The for stands at offset 0, so its length, the second halfword of its header, is also the
  // offset of the endfor.
  const size_t endfor = image[2] | image[3] << 8;
  // Op 559 is the endfor. The assertion stops the test here, before the record is read from a
  // wrong place.
  ASSERT_EQ(image[endfor] | image[endfor + 1] << 8, 559);
  // Reads the k-th 32-bit little-endian word of the record, which starts after the 4-byte header.
  // The cast keeps the top byte from being shifted into the sign of an int.
  auto word = [&](size_t k) {
    const uint8_t* p = &image[endfor + 4 + 4 * k];
    return static_cast<int32_t>(p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24);
  };
  EXPECT_EQ(word(0), static_cast<int32_t>(endfor));  // the body is empty: it starts at endfor
  EXPECT_EQ(word(1), 7);
  EXPECT_EQ(word(2), 9);
  EXPECT_EQ(word(3), 4);
  EXPECT_EQ(h.reg(7), 9);  // 1, 5, 9 ran; 13 is past the end
}

TEST(Switch, FallsThroughTheCasesAfterTheTakenOne) {
  const std::string cases = Log("100") + "case 1\n" + Log("1") + "case 2\n" + Log("2") + "case 3\n" + Log("3") +
                            "default\n" + Log("4");
  Harness h;
  h.Run(Asm("switch 2\n" + cases + "endswitch\n" + Log("5") + "_end\n"));
  // switch goes on with the next instruction, so what stands before the first case runs too.
  EXPECT_EQ(Logged(h), (std::vector<int32_t>{100, 2, 3, 4, 5}));
}

TEST(Switch, NoMatchAndNoDefaultGoesOnAtEndswitchAndClearsItsRecord) {
  Harness h;
  h.Run(Asm(R"(
      switch 9
      case 1
        _let R1, 1
      case 2
        _let R1, 2
      endswitch
      _let R2, 1
      _end
  )"));
  EXPECT_EQ(h.reg(1), 0);
  EXPECT_EQ(h.reg(2), 1);
  // endswitch record: value and state are 0 again.
  const std::vector<uint8_t>& image = h.image_at_end;
  // Walks the image from one instruction to the next by the length in each header until it meets
  // op 542, the endswitch. The five bytes after that header are the 4-byte value and the state
  // byte.
  size_t at = 0;
  while ((image[at] | image[at + 1] << 8) != 542) at += image[at + 2] | image[at + 3] << 8;
  EXPECT_EQ(std::vector<uint8_t>(image.begin() + at + 4, image.begin() + at + 9), std::vector<uint8_t>(5, 0));
}

// R1 takes the values 1 to 4, so each case is taken twice. R12 reaches 4 only if break goes on
// after the endswitch and does not leave the while.
TEST(Switch, BreakLeavesTheSwitchInsideALoopAndTheLoopGoesOn) {
  Harness h;
  h.Run(Asm(R"(
      while R1 < 4
        _inc R1
        switch R1 % 2
        case 0
          _inc R10
          break
        case 1
          _inc R11
          break
        endswitch
        _inc R12
      endwhile
      _end
  )"));
  EXPECT_EQ(h.reg(10), 2);
  EXPECT_EQ(h.reg(11), 2);
  EXPECT_EQ(h.reg(12), 4);
}

// Each case value is an assignment, so its register shows whether it was evaluated. R6 = 3 gives 3
// and is the case taken.
TEST(Switch, CaseValuesAreEvaluatedUntilOneIsTaken) {
  Harness h;
  h.Run(Asm(R"(
      switch 3
      case R5 = 1
      case R6 = 3
        _let R7, 1
      case R8 = 5
      endswitch
      _end
  )"));
  EXPECT_EQ(h.reg(5), 1);
  EXPECT_EQ(h.reg(6), 3);
  EXPECT_EQ(h.reg(7), 1);
  EXPECT_EQ(h.reg(8), 5);  // the fall-through evaluates the next case too, and ignores it
}

// In each round of the outer for, R2 goes from 1 to 3. Round 1 takes the else (R23), round 2 the
// if (R20), round 3 the elseif (R21), whose do runs until R22 is 3. The inner for breaks at R3 =
// 2, so it adds one to R24 per round.
TEST(Structures, NestSeveralLevelsDeep) {
  // for > while > switch > if, each with a break or a fall-through at its own level.
  Harness h;
  h.Run(Asm(R"(
      for R1, 1, 3, 1
        _let R2, 0
        while 1
          _inc R2
          switch R2
          case 1
            if R1 == 2
              _inc R20
            elseif R1 == 3
              _inc R21
              if 1
                do
                  _inc R22
                loop R22 % 3
              endif
            else
              _inc R23
            endif
            break
          case 2
            for R3, 1, 10, 1
              if R3 == 2
                break
              endif
              _inc R24
            endfor
            break
          default
            break
          endswitch
          if R2 >= 3
            break
          endif
        endwhile
        _inc R25
      endfor
      _end
  )"));
  EXPECT_EQ(h.reg(20), 1);
  EXPECT_EQ(h.reg(21), 1);
  EXPECT_EQ(h.reg(22), 3);
  EXPECT_EQ(h.reg(23), 1);
  EXPECT_EQ(h.reg(24), 3);
  EXPECT_EQ(h.reg(25), 3);
  EXPECT_EQ(h.reg(1), 3);
  EXPECT_TRUE(h.boxes().empty());
}

// The skipped while holds a whole while of its own, so the search for the endwhile must count
// nesting and not stop at the first one it meets.
TEST(WhileLoop, RunsWhileTrueAndSkipsWhenFalse) {
  Harness h;
  h.Run(Asm(R"(
      while R1 < 5
        _inc R1
      endwhile
      while 0
        _let R2, 1
        while 1
        endwhile
      endwhile
      _let R3, 1
      _end
  )"));
  EXPECT_EQ(h.reg(1), 5);
  EXPECT_EQ(h.reg(2), 0);
  EXPECT_EQ(h.reg(3), 1);
}

// The condition of loop2 is always true, so only the break ends the second loop, which also shows
// that break accepts loop2 as the end of a do.
TEST(DoLoop, RunsOnceAtLeastAndBreakLeavesIt) {
  Harness h;
  h.Run(Asm(R"(
      do
        _inc R1
      loop 0
      do
        _inc R2
        if R2 == 3
          break
        endif
      loop2 1
      _end
  )"));
  EXPECT_EQ(h.reg(1), 1);
  EXPECT_EQ(h.reg(2), 3);
}

TEST(IfStatement, TakesTheFirstTrueBranchAndEvaluatesEachElseifItReaches) {
  struct Case {
    int a, b, c;
    // The value left in R10. The numbers do not follow the order of the branches: 3 is the else
    // and 4 the elseif2.
    int32_t branch;
  };
  const Case cases[] = {{1, 1, 1, 1}, {0, 1, 1, 2}, {0, 0, 1, 4}, {0, 0, 0, 3}};
  for (const Case& c : cases) {
    Harness h;
    // Each elseif condition counts its evaluations in R11 or R12 (&& evaluates both sides).
    h.Run(Asm("_let R1, " + std::to_string(c.a) + "\n_let R2, " + std::to_string(c.b) + "\n_let R3, " +
              std::to_string(c.c) + R"(
        if R1
          _let R10, 1
        elseif (R11 = R11 + 1) && R2
          _let R10, 2
        elseif2 (R12 = R12 + 1) && R3
          _let R10, 4
        else
          _let R10, 3
        endif
        _end
    )"));
    EXPECT_EQ(h.reg(10), c.branch) << c.a << c.b << c.c;
    // A taken branch that reaches an elseif evaluates its condition, then skips to the endif.
    EXPECT_EQ(h.reg(11), 1) << c.a << c.b << c.c;
    // With R1 true, the first elseif skips straight to the endif and the elseif2 is never reached.
    // With R1 false it is evaluated once, either in the search for a branch or at the end of
    // branch 2.
    EXPECT_EQ(h.reg(12), c.a == 0 ? 1 : 0) << c.a << c.b << c.c;
  }
}

// The else of the inner if must not be taken for that of the outer one, or R2 and R3 would be set.
TEST(IfStatement, NestedIfInASkippedBranchIsSkippedWhole) {
  Harness h;
  h.Run(Asm(R"(
      if 0
        if 1
          _let R1, 1
        else
          _let R2, 1
        endif
        _let R3, 1
      else
        _let R4, 1
      endif
      _end
  )"));
  EXPECT_EQ(h.reg(1), 0);
  EXPECT_EQ(h.reg(2), 0);
  EXPECT_EQ(h.reg(3), 0);
  EXPECT_EQ(h.reg(4), 1);
}

TEST(Structures, WalkStepsOverStructuresAndDataBlocks) {
  // The skipped branch holds whole loops and a data block whose bytes look like an endif.
  Harness h;
  // If the walk took the bytes of the block for an endif, the script would go on inside the
  // skipped branch and set R2.
  h.Run(Asm(R"(
      if 0
        for R1, 1, 2, 1
          switch 1
          endswitch
        endfor
        .block
          .half 557, 4
          .half 554, 4
        .endblock
        while 1
          break
        endwhile
        _let R2, 1
      endif
      _let R3, 1
      _end
  )"));
  EXPECT_EQ(h.reg(1), 0);
  EXPECT_EQ(h.reg(2), 0);
  EXPECT_EQ(h.reg(3), 1);
}

TEST(Structures, MissingPartnersStopTheEngineWithTheirMessage) {
  struct Case {
    const char* script;
    const char* message;
  };
  // A while or for needs its closer even when its body is to run, so while 1 fails at once. A true
  // if does not search: the failure comes when the taken branch reaches the else or elseif, hence
  // the other message.
  const Case cases[] = {
      {"switch 1\ncase 1\n", "switch の nest が異常です"},
      {"case 1\nendswitch\n", "switch を通過していないのに case があります"},
      {"default\nendswitch\n", "switch を通過していないのに case があります"},
      {"while 1\n", "while と endwhile の対応が異常です"},
      {"while 0\n", "while と endwhile の対応が異常です"},
      {"do\n", "do と loop の対応が異常です"},
      {"if 0\n", "if と endif の対応が異常です"},
      {"if 0\nelseif 0\n", "if と endif の対応が異常です"},
      {"if 1\nelse\n", "elseif と endif の対応が異常です"},
      {"if 1\nelseif 1\n", "elseif と endif の対応が異常です"},
      {"for R1, 1, 2, 1\n", "for と endfor の対応が異常です"},
      {"for R1, 2, 1, 1\n", "for と endfor の対応が異常です"},
      {"break\n", "endswitch/endfor/endwhile と break の対応が異常です"},
      {"while 1\nbreak\nendswitch\n", "while と endwhile の対応が異常です"},
  };
  for (const Case& c : cases) {
    Harness h;
    // The _exit ends the search for a partner with the mismatch message. The _let before it shows
    // that the engine stopped, as R9 stays 0.
    h.Run(Asm(std::string(c.script) + "_let R9, 1\n_exit\n"));
    EXPECT_TRUE(BoxSays(h, c.message)) << c.script << (h.boxes().empty() ? "(no box)" : h.boxes()[0]);
    EXPECT_EQ(h.boxes().size(), 1u) << c.script;
    EXPECT_EQ(h.reg(9), 0) << c.script;  // nothing runs after the failure
  }
}

TEST(Structures, WalkOffTheImageOrOverABadLengthIsAScriptError) {
  struct Case {
    const char* script;
    const char* message;
  };
  // An _end does not stop the search as _exit does, so the first script is walked to the end of
  // its image. Length 2 is less than the 4-byte header, and length 200 reaches past the end of the
  // image.
  const Case cases[] = {
      {"while 0\n_end\n", "the search for the matching endwhile"},
      {"if 0\n.insn 5000, {}, 2\nendif\n_exit\n", "with the bad length 2"},
      {"if 0\n.insn 5000, {}, 200\n", "with the bad length 200"},
  };
  for (const Case& c : cases) {
    Harness h;
    h.Run(Asm(c.script));
    ASSERT_EQ(h.boxes().size(), 1u) << c.script;
    EXPECT_NE(h.boxes()[0].find(c.message), std::string::npos) << h.boxes()[0];
  }
}

// The while finds its endwhile, but the instruction is only a header of 4 bytes, so a record there
// would lie in the instruction after it.
TEST(Structures, ARecordTooShortForItsCloserIsAScriptError) {
  Harness h;
  h.Run(Asm("while 1\n.insn 548, {}, 4\n_exit\n"));  // an endwhile with no room for its record
  ASSERT_EQ(h.boxes().size(), 1u);
  EXPECT_NE(h.boxes()[0].find("too short for its 4-byte record"), std::string::npos) << h.boxes()[0];
}

}  // namespace
}  // namespace qelta::test
