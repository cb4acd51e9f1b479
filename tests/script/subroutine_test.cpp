// SocStack, subroutines, jump tables, labels and calls with arguments.
#include <gtest/gtest.h>

#include "support/asm.h"
#include "support/engine_harness.h"

namespace qelta::test {
namespace {

// Matches part of any message box, so a test names only the text it cares about.
bool HasBox(const Harness& h, const std::string& text) {
  for (const auto& b : h.boxes())
    if (b.find(text) != std::string::npos) return true;
  return false;
}

TEST(Subroutines, GosubReturnsAfterItselfAndNests) {
  Harness h;
  // Each step appends a digit to R3, so the value records the order: 1 in first, 12 in second, 123
  // after both returns.
  h.Run(Asm(R"(
      _gosub first
      _let R3, R3 * 10 + 3
      _end
  first:
      _let R3, R3 * 10 + 1
      _gosub second
      _return
  second:
      _let R3, R3 * 10 + 2
      _return
  )"));
  EXPECT_EQ(h.reg(3), 123);
  EXPECT_TRUE(h.boxes().empty());
}

TEST(Subroutines, PushAndPopRangesRestoreRegistersInEitherOrder) {
  Harness h;
  // The registers are cleared between push and pop, so the values can only come from the stack.
  // The single pops give the last value first: 43, then 42.
  h.Run(Asm(R"(
      _let R10, 1
      _let R11, 2
      _let R12, 3
      _push_range R10, R12
      _let R10, 0
      _let R11, 0
      _let R12, 0
      _pop_range R12, R10
      _push 42
      _push 43
      _pop R20
      _pop R21
      _end
  )"));
  EXPECT_EQ(h.reg(10), 1);
  EXPECT_EQ(h.reg(11), 2);
  EXPECT_EQ(h.reg(12), 3);
  EXPECT_EQ(h.reg(20), 43);
  EXPECT_EQ(h.reg(21), 42);
}

TEST(Subroutines, SocStackOverflowAndUnderflowStopTheEngine) {
  for (const char* script : {R"(
      loop:
        _push 1
        _goto loop
      )",
                             "_pop R1\n_end\n", "_return\n_end\n"}) {
    Harness h;
    h.Run(Asm(script));
    // An empty stack gives the same overflow message as a full one, for _pop as for _return. The
    // push loop has no exit of its own; only this stop ends it.
    EXPECT_TRUE(HasBox(h, "SocStack が overflow しました ((built-in))")) << script;
    EXPECT_EQ(h.boxes().size(), 1u);
  }
}

TEST(Subroutines, JumpTablesCountFromZero) {
  Harness h;
  // Index 2 picks c, the third entry, and index 1 then picks e. e sets R2 to 5 and returns behind
  // the table, where 100 is added; R1 stays 0 because a and b never run.
  h.Run(Asm(R"(
      _goto_table 2, a, b, c
  a:  _let R1, 1
      _end
  b:  _let R1, 2
      _end
  c:  _gosub_table 1, d, e
      _let R2, R2 + 100
      _end
  d:  _return
  e:  _let R2, 5
      _return
  )"));
  EXPECT_EQ(h.reg(1), 0);
  EXPECT_EQ(h.reg(2), 105);
}

TEST(Subroutines, AJumpTableIndexOutsideTheTableIsReported) {
  Harness h;
  h.Run(Asm(R"(
      _goto_table 3, a, a, a
  a:  _end
  )"));
  EXPECT_TRUE(HasBox(h, "table index 3 is outside the table of 3 entries"));
}

TEST(Subroutines, FindLabelWalksForwardAndFindsTheFirstEqualLabel) {
  Harness h;
  h.Run(Asm(R"(
      _find_label R1, 7
      _find_label R2, 99
      _let R3, 1
      _end
      _label 5
  seven:
      _label 3 + 4
      _label 7
      _exit   ; the end-of-image marker that ends every search
  )"));
  ASSERT_TRUE(h.boxes().empty());
  // Assembled again only to learn the offset of seven. The source must stay identical to the
  // script above up to that label, or the offsets differ.
  const auto labels = as::Assemble(R"(
      _find_label R1, 7
      _find_label R2, 99
      _let R3, 1
      _end
      _label 5
  seven:
      _label 3 + 4
  )", "t").labels;
  EXPECT_EQ(h.reg(1), static_cast<int32_t>(labels.at("seven")));
  // No label has the value 99, so the search reaches the _exit marker and gives -1.
  EXPECT_EQ(h.reg(2), -1);
  EXPECT_EQ(h.reg(3), 1);  // execution goes on after the search
}

TEST(Subroutines, GetPositionGivesTheInstructionsOffset) {
  Harness h;
  h.Run(Asm(R"(
      _let R1, 0
  here:
      _get_position R2
      _let R3, here
      _end
  )"));
  EXPECT_EQ(h.reg(2), h.reg(3));
  // The _let before the label keeps the offset from being 0, which an unset register would also
  // show.
  EXPECT_GT(h.reg(2), 0);
}

TEST(Subroutines, CallPassesArgumentsBelowTheFramePointer) {
  Harness h;
  // The frame pointer R100 is 497 inside add, so the arguments are at R500 and R499. The sum 40 +
  // 9 goes to R497, is copied to R6 after the return, and R100 is 500 again.
  h.Run(Asm(R"(
      _let R100, 500
      _let R6, 9
      _call add, R100, 3, 40, ref R6
      _let R7, R100
      _end
  add:
      ; the arguments are at R[R100 + 3] (40) and R[R100 + 2] (the value of R6)
      _let R[R100], R[R100 + 3] + R[R100 + 2]
      _return
  )"));
  EXPECT_EQ(h.reg(500), 40);
  EXPECT_EQ(h.reg(499), 9);
  EXPECT_EQ(h.reg(497), 49);
  EXPECT_EQ(h.reg(6), 49);   // a by-reference argument receives R[frame] after the call
  EXPECT_EQ(h.reg(7), 500);  // the frame pointer is back
}

TEST(Subroutines, AJumpOutsideTheImageIsReported) {
  Harness h;
  h.Run(Asm("_goto 100000\n_end\n"));
  EXPECT_TRUE(HasBox(h, "jump to offset 100000 outside the script"));
  // The report also names the jump itself, the first instruction, by opcode and offset.
  EXPECT_TRUE(HasBox(h, "_goto op 538 at offset 0"));
}

}  // namespace
}  // namespace qelta::test
