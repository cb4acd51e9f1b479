/*
 * Runs small scripts through the engine and checks what expressions, register opcodes and
 * malformed instructions leave behind. Most scripts are assembled from text by Asm; where exact
 * bytes matter, Bytes builds the operands, Instruction puts the header in front and Script joins
 * the instructions and adds the end mark. Each script runs in a fresh Harness, and the checks read
 * its final registers and its message boxes afterwards. An error is expected to stop the script
 * with one box, so tests that expect success can check that there are none.
 */
#include <gtest/gtest.h>

#include "support/asm.h"
#include "support/engine_harness.h"

namespace qelta::test {
namespace {

// Little helpers to write instructions by hand, for the cases where exact bytes matter.
struct Bytes {
  std::vector<uint8_t> v;
  Bytes& u8(uint8_t b) { v.push_back(b); return *this; }
  // Low byte first: 512 becomes 00 02. u32 builds on this, so 32-bit values are little-endian too.
  Bytes& u16(uint16_t x) { return u8(x & 0xFF).u8(x >> 8); }
  Bytes& u32(uint32_t x) { return u16(x & 0xFFFF).u16(x >> 16); }
  // An immediate is the tag 0x01 and four value bytes: imm(3) gives 01 03 00 00 00. The
  // terminating 0 of the expression is left to the caller.
  Bytes& imm(int32_t x) { return u8(0x01).u32(static_cast<uint32_t>(x)); }
  Bytes& reg(int32_t r) { return u8(0x02).u32(static_cast<uint32_t>(r)); }
};

// The length field counts the four header bytes as well as the operands. With no operands it is 4;
// the 13 operand bytes of the hand-written _let below give 17.
std::vector<uint8_t> Instruction(uint16_t op, const std::vector<uint8_t>& operands) {
  Bytes b;
  b.u16(op).u16(static_cast<uint16_t>(4 + operands.size()));
  b.v.insert(b.v.end(), operands.begin(), operands.end());
  return b.v;
}

// Appends the op 0 instruction itself, so callers must not pass one. Script({}) is therefore a
// complete script of four bytes, 00 00 04 00.
std::vector<uint8_t> Script(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  auto end = Instruction(0, {});
  out.insert(out.end(), end.begin(), end.end());
  return out;
}

TEST(Expression, AssignmentStoresAndYields) {
  Harness h;
  // An assignment yields the value it stored: R3 takes 5 and the sum 6 goes to R5. Chained
  // assignments group from the right, so R8 gets -2 first, then R7, then R6.
  h.Run(Asm(R"(
      _let R5, (R3 = 5) + 1
      _let R6, R7 = R8 = -2
      _end
  )"));
  EXPECT_EQ(h.reg(3), 5);
  EXPECT_EQ(h.reg(5), 6);
  EXPECT_EQ(h.reg(6), -2);
  EXPECT_EQ(h.reg(7), -2);
  EXPECT_EQ(h.reg(8), -2);
}

TEST(Expression, IndirectionTagsTheRegisterItRead) {
  // _let with the register operand 0x01 3 0x87: the exact codes matter here.
  auto let = Instruction(512, Bytes().imm(3).u8(0x87).u8(0).imm(9).u8(0).v);
  // Ties the assembler to the hand-written bytes. The index 3 comes first, 0x87 turns it into a
  // register reference, and a 0 ends each of the two expressions.
  EXPECT_EQ(Script({let}), Asm("_let R[3], 9\n_end"));
  Harness h;
  h.Run(Script({let}));
  EXPECT_EQ(h.reg(3), 9);
}

TEST(Expression, SystemRegistersStartValues) {
  Harness h;
  // Only the end mark runs, so the registers still hold what the engine gave them before the
  // script started.
  h.Run(Script({}));
  EXPECT_EQ(h.registers_at_end.size(), 74096u);
  EXPECT_EQ(h.reg(1000), 256);
  EXPECT_EQ(h.reg(1002), 0xFFFFFF);
  EXPECT_EQ(h.reg(1017), 255);
  EXPECT_EQ(h.reg(1020), 3);
  EXPECT_EQ(h.reg(1023), 0);
}

TEST(Expression, RegisterOutsideTheArrayStopsWithAMessage) {
  Harness h;
  h.Run(Asm("_let R100000, 1\n_end"));
  ASSERT_EQ(h.boxes().size(), 1u);
  EXPECT_NE(h.boxes()[0].find("register index 100000"), std::string::npos);
  EXPECT_NE(h.boxes()[0].find("_let op 512 at offset 0"), std::string::npos);
}

}  // namespace
}  // namespace qelta::test

namespace qelta::test {
namespace {

struct ValueCase {
  const char* expression;
  int32_t value;
};

// Values of expressions, worked out from the operator rules. Where the rules leave a result
// open, the engine defines it: a division or remainder by 0 gives 0, INT_MIN / -1 wraps to
// INT_MIN and INT_MIN % -1 is 0, sums and products wrap around, shift counts are taken mod 32.
TEST(Expression, OperatorResults) {
  // The mixed case fixes the precedence: 7 & 3 is 3, 8 ^ 1 is 9, and 3 | 9 is 11. Taking | and ^
  // from left to right would give 10 instead.
  const ValueCase cases[] = {
      {"-7 / 2", -3},          {"-7 % 2", -1},         {"7 / -2", -3},
      {"5 / 0", 0},            {"5 % 0", 0},           {"-2147483648 / -1", INT32_MIN},
      {"-2147483648 % -1", 0}, {"2147483647 + 1", INT32_MIN}, {"65536 * 65536", 0},
      {"-(-2147483648)", INT32_MIN}, {"1 << 33", 2}, {"-1 >> 1", -1},
      {"-1 >> 33", -1},        {"3 < 5", 1},           {"5 <= 5", 1},
      {"-1 > 0", 0},           {"7 & 3 | 8 ^ 1", 11},  {"2 && 0", 0},
      {"0 || -1", 1},          {"!5", 0},              {"~0", -1},
      {"1 + 2 * 3 - 4 / 2", 5},
  };
  std::string script;
  for (size_t i = 0; i < std::size(cases); ++i) {
    script += "_let R" + std::to_string(100 + i) + ", " + cases[i].expression + "\n";
  }
  Harness h;
  h.Run(Asm(script + "_end\n"));
  // All cases share one script, so an error in one would leave the later registers unset. Checking
  // for boxes first keeps that from showing up as a row of wrong values.
  ASSERT_TRUE(h.boxes().empty());
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(h.reg(100 + i), cases[i].value) << cases[i].expression;
}

TEST(Expression, TheRegisterOpcodesFollowTheirOwnRules) {
  Harness h;
  h.Run(Asm(R"(
      _let_shr R1, -1, 1          ; logical: zero fill
      _let_div R2, -7, 2
      _let_mod R3, -7, 2
      _let_div R4, 5, 0
      _let_divu R5, -1, 0
      _let_mod R6, 0, 5
      _let_shl R7, 1, 33
      _let_rol R8, 0x80000001, 1
      _let_index R9, 1000, 10, 7  ; R[1017]
      _set_index 10, 10, 42       ; R[20] := 42
      _swap R2, R3
      _let_word R10, 0xFFFFFFFF
      _end
  )"));
  EXPECT_EQ(h.reg(1), 0x7FFFFFFF);
  // _swap has exchanged the two results by now: the quotient -3 was computed into R2 and the
  // remainder -1 into R3.
  EXPECT_EQ(h.reg(2), -1);
  EXPECT_EQ(h.reg(3), -3);
  EXPECT_EQ(h.reg(4), 0);
  EXPECT_EQ(h.reg(5), 0);
  EXPECT_EQ(h.reg(6), 0);
  EXPECT_EQ(h.reg(7), 2);
  EXPECT_EQ(h.reg(8), 3);
  // The index is the sum 1000 + 10 + 7, and 255 is the start value of register 1017.
  EXPECT_EQ(h.reg(9), 255);
  EXPECT_EQ(h.reg(10), -1);
  EXPECT_EQ(h.reg(20), 42);
}

TEST(Expression, EmptyExpressionsAreZeroAndRegisterZero) {
  Harness h;
  h.Run(Asm(R"(
      _let R0, 9
      _let R1, _        ; an empty value is 0
      _let _, 5         ; an empty register operand names register 0
      _end
  )"));
  // R0 held 9 before, so 5 can only come from the write through the empty operand.
  EXPECT_EQ(h.reg(0), 5);
  EXPECT_EQ(h.reg(1), 0);
}

// A malformed script stops with a message naming the instruction, its offset and the script.
TEST(MalformedScripts, AreReportedNotFollowed) {
  std::string deep = "{";  // 1024 values pushed: one more than the stacks hold
  for (int i = 0; i < 1024; ++i) deep += "01 01 00 00 00 ";
  deep += "00}";
  // Two of the messages need working out. The first offset is 16 because _let R1, 1 takes 4 header
  // bytes and two operands of 6 each. Index -1 is reported when a register operand yields a plain
  // value, here the immediate 5, with no register behind it.
  struct Case {
    std::string script;
    std::string message;
  } cases[] = {
      {"_let R1, 1\n", "the script ends without an end instruction (op 0 or 1) (at offset 16 of (built-in))"},
      {".insn 512, {}, 2\n_end\n", "instruction length 2 is below 4 (instruction _let op 512 at offset 0"},
      {".insn 512, {02 01 00 00 00 00}, 200\n_end\n", "instruction length 200 runs past the end of the script"},
      {".insn 512, {02 01 00 00 00 00 01 05}\n", "an expression runs past the end of the script"},
      {"_let R1, " + deep + "\n_end\n", "expression stack overflow (more than 1023 entries)"},
      {"_let R1, {8B 00}\n_end\n", "expression stack underflow"},
      {"_let {01 05 00 00 00 00}, 1\n_end\n", "register index -1 is outside the registers"},
      {".insn 29, {41 42 43}\n", "a text operand runs past the end of the script"},  // no NUL
  };
  for (const Case& c : cases) {
    Harness h;
    const RunResult r = h.Run(Asm(c.script));
    EXPECT_EQ(r.reason, EndReason::Quit) << c.script;
    ASSERT_EQ(h.boxes().size(), 1u) << c.script;
    EXPECT_NE(h.boxes()[0].find(c.message), std::string::npos) << h.boxes()[0];
    EXPECT_NE(h.boxes()[0].find("(built-in)"), std::string::npos) << h.boxes()[0];
  }
}

}  // namespace
}  // namespace qelta::test
