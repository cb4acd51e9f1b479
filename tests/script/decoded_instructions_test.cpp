// The fast paths (decoded forms of the hot instructions, expressions worked out without the
// stacks) behave exactly as the handlers and the stack evaluator: each script runs once with
// them and once without, and everything a script or a player can see (registers, the image
// with its records, the log with its messages, the clock, the ticks) must be the same.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/asm.h"
#include "support/engine_harness.h"

namespace qelta::test {
namespace {

struct Outcome {
  std::vector<int32_t> registers;
  std::vector<uint8_t> image;
  std::vector<std::string> log;
  uint64_t now_us = 0;
  uint64_t ticks = 0;
  int exit_status = 0;
};

Outcome RunWith(const std::vector<uint8_t>& image, bool fast_paths, uint64_t tick_limit) {
  Harness h;
  h.engine->script.fast_paths = fast_paths;
  h.Run(image, tick_limit);
  return {h.registers_at_end, h.image_at_end, h.log.lines, h.backend.now_us(), h.backend.TickCount(),
          h.result.exit_status};
}

// Runs the script both ways, checks that nothing differs and returns the decoded run.
Outcome RunBothWays(const std::string& source, uint64_t tick_limit = 200) {
  const std::vector<uint8_t> image = Asm(source);
  const Outcome fast = RunWith(image, true, tick_limit);
  const Outcome plain = RunWith(image, false, tick_limit);
  EXPECT_EQ(fast.log, plain.log) << source;
  EXPECT_TRUE(fast.registers == plain.registers) << source;
  EXPECT_EQ(fast.image, plain.image) << source;
  EXPECT_EQ(fast.now_us, plain.now_us) << source;
  EXPECT_EQ(fast.ticks, plain.ticks) << source;
  EXPECT_EQ(fast.exit_status, plain.exit_status) << source;
  return fast;
}

int32_t Reg(const Outcome& o, size_t i) { return o.registers.at(i); }

bool LogSays(const Outcome& o, const std::string& text) {
  for (const std::string& line : o.log) {
    if (line.find(text) != std::string::npos) return true;
  }
  return false;
}

TEST(DecodedInstructions, EveryOperatorAndOperandKindGivesTheHandlersValue) {
  const char* ops[] = {"*", "/", "%", "+", "-", "<<", ">>", ">=", ">", "<=", "<", "==", "!=", "&", "^",
                       "|", "&&", "||"};
  const char* pairs[][2] = {{"R1", "R2"}, {"R1", "-3"}, {"7", "R2"}, {"R3", "-1"}, {"R3", "0"}, {"R2", "33"}};
  std::string source = "_let R1, -7\n_let R2, 33\n_let R3, -2147483648\n";
  int target = 100;
  for (const char* op : ops) {
    for (const auto& pair : pairs) {
      // In a loop, so that the decoded forms run: an assignment, a _let, conditions of each kind.
      const std::string x = std::string(pair[0]) + " " + op + " " + pair[1];
      const std::string t = std::to_string(target);
      source += "_let R50, 0\nwhile R50 < 3\n_eval R50 = R50 + 1\n";
      source += "_eval R" + t + " = " + x + "\n";
      source += "_let R" + std::to_string(target + 1) + ", " + x + "\n";
      source += "if " + x + "\n_eval R" + std::to_string(target + 2) + " = R" + std::to_string(target + 2) +
                " + 1\nelse\n_eval R9 = R9 + 1\nendif\n";
      source += "_if_goto skip" + t + ", " + x + "\n_eval R8 = R8 + 1\nskip" + t + ":\n";
      source += "endwhile\n";
      target += 3;
    }
  }
  // The lone operand and the plain assignment.
  source += "_let R50, 0\nwhile R50 < 2\n_eval R50 = R50 + 1, R7 = R2\n_let R6, R1\nendwhile\n_end\n";
  const Outcome o = RunBothWays(source);
  EXPECT_EQ(Reg(o, 100), -231);          // R1 * R2
  EXPECT_EQ(Reg(o, 101), -231);
  EXPECT_EQ(Reg(o, 102), 3);             // taken on each of the 3 rounds
  EXPECT_EQ(Reg(o, 100 + 3 * 6 + 9), -2147483648);  // R3 / -1 wraps
  EXPECT_EQ(Reg(o, 7), 33);
  EXPECT_EQ(Reg(o, 6), -7);
}

TEST(DecodedInstructions, LoopsAndBranchesRunAsTheirHandlersRunThem) {
  const char* scripts[] = {
      // for up, down, not at all, with a zero step left by break
      "for R1, 1, 3, 1\n_eval R10 = R10 + R1\nendfor\n"
      "for R2, 5, 1, -2\n_eval R11 = R11 * 10 + R2\nendfor\n"
      "for R3, 3, 1, 1\n_eval R12 = 99\nendfor\n"
      "for R4, 0, 0, 0\n_eval R13 = R13 + 1\nif R13 >= 5\nbreak\nendif\nendfor\n_end\n",
      // do/loop and while, nested, with a condition false at once
      "do\n_eval R1 = R1 + 1\n_let R2, 0\nwhile R2 < R1\n_eval R2 = R2 + 1, R3 = R3 + 1\nendwhile\n"
      "while 0\n_eval R9 = 1\nendwhile\nloop R1 < 6\n_end\n",
      // if, elseif, else: every branch in turn
      "_let R1, 0\nwhile R1 < 4\nif R1 == 0\n_eval R10 = R10 + 1\nelseif R1 == 1\n_eval R11 = R11 + 1\n"
      "elseif R1 == 2\n_eval R12 = R12 + 1\nelse\n_eval R13 = R13 + 1\nendif\n_eval R1 = R1 + 1\nendwhile\n_end\n",
      // switch inside a loop, with fall-through and break
      "_let R1, 0\nwhile R1 < 5\nswitch R1\ncase 1\n_eval R10 = R10 + 1\ncase 2\n_eval R11 = R11 + 1\nbreak\n"
      "default\n_eval R12 = R12 + 1\nendswitch\n_eval R1 = R1 + 1\nendwhile\n_end\n",
      // jumps: a counted _ifnot_goto loop, a _goto over code, break out of a while from an if
      "top:\n_ifnot_goto out, R1 < 7\n_eval R1 = R1 + 1\n_goto top\n_eval R9 = 1\nout:\n"
      "while 1\n_eval R2 = R2 + 1\nif R2 >= 3\nbreak\nendif\nendwhile\n_end\n",
      // decoded and handled instructions mixed, and the values of _eval dropped
      "_let R1, 0\nwhile R1 < 10\n_inc R5\n_let_add R6, R6, R1\n_eval R1 + 3, R1 = R1 + 1, R7\nendwhile\n_end\n",
  };
  for (const char* script : scripts) RunBothWays(script);
  const Outcome o = RunBothWays(scripts[0]);
  EXPECT_EQ(Reg(o, 10), 6);
  EXPECT_EQ(Reg(o, 11), 531);
  EXPECT_EQ(Reg(o, 1), 3);
  EXPECT_EQ(Reg(o, 3), 3);
  EXPECT_EQ(Reg(o, 13), 5);
}

TEST(DecodedInstructions, FaultsInsideLoopsNameTheSameInstruction) {
  struct Case {
    const char* script;
    const char* message;
  };
  const Case cases[] = {
      {"_let R1, 0\nwhile R1 < 5\n_eval R1 = R1 + 1\nif R1 == 3\n_eval R2 = R1\n_let R3, R100000 + 1\nendif\n"
       "endwhile\n_end\n",
       "register index 100000"},
      {"_let R1, 0\nwhile R1 < 5\n_eval R1 = R1 + 1\n_inc R2\n_let_add R[R1 * 30000], R2, 1\nendwhile\n_end\n",
       "register index 90000"},
      {"_let R1, 0\nwhile R1 < 5\n_eval R1 = R1 + 1\n_inc R2\n_let_add R3, R2, R100000\nendwhile\n_end\n",
       "register index 100000"},
      {"_let R1, 0\nwhile R1 < 5\n_eval R1 = R1 + 1\n_if_goto 1000000, R1 == 4\nendwhile\n_end\n",
       "jump to offset 1000000"},
      {"_let R1, 0\nloop1:\n_eval R1 = R1 + 1\n_if_goto loop1, R1 < 3\n_goto 999999\n_end\n", "jump to offset 999999"},
      {"_let R1, 0\nwhile R1 < 3\n_eval R1 = R1 + 1\n_exit\n", "while と endwhile の対応が異常です"},
      {"_let R1, 0\nwhile R1 < 3\n_eval R1 = R1 + 1\nif R1 == 2\n_eval R2 = 1\nendwhile\n_exit\n",
       "if と endif の対応が異常です"},
      // an endwhile too short for its record, and one whose record leads outside the script
      {"_let R1, 0\nwhile R1 < 3\n_eval R1 = R1 + 1\n.insn 548\n_end\n", "too short for its 4-byte record"},
      {"_let R1, 0\n.insn 548, {ff ff ff 00}\n_end\n", "jump to offset 16777215"},
      {"_let R1, 0\n.insn 548, {ff ff ff ff}\n_end\n", "jump to offset 4294967295"},
      // endfor records naming a register outside the registers, and a body outside the script
      {"_let R1, 0\n.insn 559, {00 00 00 00 a0 86 01 00 05 00 00 00 01 00 00 00}\n_end\n", "register index 100000"},
      {"_let R1, 0\n.insn 559, {ff ff ff 00 01 00 00 00 05 00 00 00 01 00 00 00}\n_end\n", "jump to offset 16777215"},
      // an _eval whose codes run past its length, and a _goto whose word lies in the next instruction
      {"_let R1, 0\n.insn 589, {02 01 00 00 00 01 05 00 00 00 9b}, 8\n_let R2, 7\n_end\n", ""},
      {".insn 538, {}, 4\n.insn 8, {}, 4\n_end\n", ""},
  };
  for (const Case& c : cases) {
    const Outcome o = RunBothWays(c.script);
    EXPECT_TRUE(LogSays(o, c.message)) << c.script;
  }
}

TEST(DecodedInstructions, SlicesTicksAndTheImmediateRunCounterCountEveryInstruction) {
  const char* scripts[] = {
      // long loops across many slices, reading the clock inside
      "while R1 < 40000\n_eval R1 = R1 + 1\nif R1 % 9999 == 0\n_get_time R[10 + R1 / 9999]\nendif\nendwhile\n_end\n",
      "loop1:\n_eval R1 = R1 + 1\n_if_goto loop1, R1 < 70000\n_get_time R2\n_end\n",
      // subroutines raise the immediate-run counter, which every instruction lowers
      "_continuous_run_off\nwhile R1 < 3000\n_eval R1 = R1 + 1\n_gosub sub\nendwhile\n_end\n"
      "sub:\n_eval R2 = R2 + R1\n_return\n",
      // a timer event that interrupts a long loop now and then
      "_timer_event t\n_timer_interval 0\nwhile R1 < 200000\n_eval R1 = R1 + 1\nendwhile\n_end\n"
      "t:\n_eval R3 = R3 + 1, R4 = R1\n_return_event\n",
      // continuous run: slices follow each other within one tick
      "_continuous_run_on\nfor R5, 1, 120000, 1\n_eval R6 = R6 ^ R5\nendfor\n_get_time R7\n_end\n",
  };
  for (const char* script : scripts) RunBothWays(script);
  const Outcome o = RunBothWays(scripts[1]);
  EXPECT_EQ(Reg(o, 1), 70000);
  EXPECT_GT(o.ticks, 2u);
}

// A script that jumps into the record of an endfor runs the record's bytes as an instruction;
// when the for rewrites its record, the instruction changes with it. Here the record's end
// and step read as "_goto step", and the step is the label to reach.
TEST(DecodedInstructions, AnInstructionInARecordChangesWithTheRecord) {
  const Outcome o = RunBothWays(R"(
      _let R11, first
  top:
      for R1, 0, 524826, R11       ; 524826: op 538 (_goto) with the length 8
        _goto rec + 12
  rec:
      endfor
  first:
      _eval R20 = R20 + 1
      _let R11, second
      _if_goto top, R20 < 5
  second:
      _eval R21 = R21 + 1
      _end
  )");
  EXPECT_EQ(Reg(o, 20), 1);
  EXPECT_EQ(Reg(o, 21), 1);
}

}  // namespace
}  // namespace qelta::test
