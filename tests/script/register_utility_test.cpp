// Random numbers, blocks of registers, pair comparison, the combined division and the
// single-register operations.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/asm.h"
#include "support/engine_harness.h"

namespace qelta::test {
namespace {

// Valid indices run from 0 to 74095, so 74096 is the first one outside.
constexpr int kRegisterCount = 74096;

// Copies count registers starting at first, so Regs(h, 4, 8) is R4 to R11. The script must have
// run already, and the range must lie inside the registers, as nothing is checked here.
std::vector<int32_t> Regs(const Harness& h, int first, int count) {
  return std::vector<int32_t>(h.registers_at_end.begin() + first, h.registers_at_end.begin() + first + count);
}

// The C library's classic generator, as the scripts' random numbers follow it.
struct Lcg {
  // Unsigned, so that the multiplication in Next wraps modulo 2^32 as the generator requires.
  uint32_t state;
  // Steps the state first, then takes bits 16 to 30, a value from 0 to 32767. From state 1 the new
  // state is 2745024 and the result 41, which makes the first number in 1 to 10 equal to 1 + 41 %
  // 10 = 2.
  int32_t Next() {
    state = state * 214013u + 2531011u;
    return static_cast<int32_t>((state >> 16) & 0x7FFF);
  }
};

// Fills R100 to R109 with numbers from 1 to 10, using R1 as the counter. There is no end
// instruction, so each test can append its own lines. The bounds stand high then low here and low
// then high elsewhere; both orders work.
constexpr const char* kTenRandoms = R"(
    for R1, 0, 9, 1
      _random R[100 + R1], 10, 1
    endfor
)";

TEST(Random, FollowsTheClassicGeneratorFromStateOneOrTheSeed) {
  Harness h;
  h.Run(Asm(std::string(kTenRandoms) + "_random_seed 5\n_random R200, 0, 32767\n_random R201, -2147483648, 2147483647\n_end\n"));
  Lcg lcg{1};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(h.reg(100 + i), 1 + lcg.Next() % 10) << i;
  lcg.state = 5;
  // The range 0 to 32767 has exactly as many values as the generator, so the raw number comes
  // through unchanged.
  EXPECT_EQ(h.reg(200), lcg.Next());
  EXPECT_EQ(h.reg(201), INT32_MIN + lcg.Next());  // a range of 2^32 values
}

TEST(Random, StaysInRangeAndRepeatsWithTheCommandLineSeed) {
  // Returns twelve registers: ten numbers drawn with the given seed, then the one-value range 7 to
  // 7, then the first number after reseeding with -1. The seed has to be set before Run.
  auto run = [](uint64_t seed) {
    auto h = std::make_unique<Harness>();
    h->seed = seed;
    h->Run(Asm(std::string(kTenRandoms) + "_random R110, 7, 7\n_random_seed -1\n_random R111, 0, 32767\n_end\n"));
    return Regs(*h, 100, 12);
  };
  const std::vector<int32_t> a = run(1234), b = run(1234), c = run(99);
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  for (int i = 0; i < 10; ++i) {
    EXPECT_GE(a[i], 1);
    EXPECT_LE(a[i], 10);
  }
  EXPECT_EQ(a[10], 7);
  // _random_seed -1 takes the command line's seed again, so the run repeats.
  Lcg lcg{1234};
  EXPECT_EQ(a[11], lcg.Next());
}

TEST(Random, CalendarSeedIsTheHeadlessClocksTime) {
  Harness h;
  h.Run(Asm("_random_seed -1\n_random R1, 0, 32767\n_end\n"));
  // The headless calendar starts at 2000-01-01 00:00:00; the first tick is at 55 ms.
  Lcg lcg{946684800u};
  // 946684800 is that date in seconds since 1970. 55 ms later the whole second is still the same,
  // so the seed is known exactly.
  EXPECT_EQ(h.reg(1), lcg.Next());
}

TEST(RegisterBlocks, ClearFillAndCopy) {
  Harness h;
  h.Run(Asm(R"(
      _fill_reg_v 0, 20, 9
      _clear_reg R10, R5
      _fill_reg R100, 3, 7, 2
      _fill_reg R110, 3
      _let R120, 9
      _copy_reg_to_reg R120, R121, 3
      _let R130, 1
      _let R131, 2
      _let R132, 3
      _copy_reg_to_reg_v 130, 142, 3, 1, -1
      _copy_reg_to_reg R130, R150, 2, 2
      _fill_reg R160, 0, 5
      _fill_reg R161, -3, 5
      _clear_reg_v 170, 170
      _end
  )"));
  // _clear_reg takes its two ends in either order and includes both: R5 to R10 are cleared, while
  // R4 and R11 keep the 9 of the fill.
  EXPECT_EQ(Regs(h, 4, 8), (std::vector<int32_t>{9, 0, 0, 0, 0, 0, 0, 9}));
  EXPECT_EQ(Regs(h, 100, 6), (std::vector<int32_t>{7, 0, 7, 0, 7, 0}));
  EXPECT_EQ(Regs(h, 110, 4), (std::vector<int32_t>{0, 0, 0, 0}));
  EXPECT_EQ(Regs(h, 120, 4), (std::vector<int32_t>{9, 9, 9, 9}));  // an overlapping copy repeats
  // Source step 1 and destination step -1 reverse the block: R142, R141 and R140 receive 1, 2 and
  // 3.
  EXPECT_EQ(Regs(h, 140, 3), (std::vector<int32_t>{3, 2, 1}));
  EXPECT_EQ(Regs(h, 150, 3), (std::vector<int32_t>{1, 0, 3}));     // the destination step is the source's
  // A count of zero or below writes nothing.
  EXPECT_EQ(Regs(h, 160, 2), (std::vector<int32_t>{0, 0}));
}

TEST(RegisterBlocks, StopAtTheEndOfTheRegistersWithoutWritingBeyond) {
  const std::string last = std::to_string(kRegisterCount - 1);
  Harness h;
  // Running off either end cuts a block short without an error. The fill with step 0 stays on
  // register 3 for its whole count, and the last copy has room for only one of its 50 registers.
  h.Run(Asm("_fill_reg_v 20, 2147483647, 1\n"
            "_clear_reg_v 20, 2147483647\n"
            "_fill_reg_v " + last + " - 1, 1000000, 5\n"
            "_fill_reg_v 3, 2147483647, 6, 0\n"
            "_fill_reg_v 10, 100, 8, -4\n"
            "_copy_reg_to_reg_v 3, " + last + ", 50\n"
            "_let R0, 1\n_end\n"));
  EXPECT_EQ(h.reg(kRegisterCount - 1), 6);  // filled with 5, then a copy of register 3
  EXPECT_EQ(h.reg(kRegisterCount - 2), 5);
  EXPECT_EQ(h.reg(3), 6);
  EXPECT_EQ(Regs(h, 2, 11), (std::vector<int32_t>{8, 6, 0, 0, 8, 0, 0, 0, 8, 0, 0}));  // 10, 6, 2, then below 0
  EXPECT_EQ(Regs(h, 20, 3), (std::vector<int32_t>{0, 0, 0}));
  EXPECT_EQ(h.reg(0), 1);
  EXPECT_EQ(h.registers_at_end.size(), size_t(kRegisterCount));
  EXPECT_TRUE(h.boxes().empty());
}

TEST(RegisterBlocks, ABlockStartingOutsideTheRegistersIsAScriptError) {
  // Unlike a block that runs off the end, one whose first source or destination register is
  // outside stops the script. 74096 is the smallest such index.
  for (const char* script : {"_fill_reg_v -1, 3, 5", "_clear_reg_v 80000, 90000", "_copy_reg_to_reg_v 0, 74096, 1"}) {
    Harness h;
    h.Run(Asm(std::string(script) + "\n_let R9, 1\n_end\n"));
    ASSERT_EQ(h.boxes().size(), 1u) << script;
    EXPECT_NE(h.boxes()[0].find("outside the registers"), std::string::npos) << h.boxes()[0];
    EXPECT_EQ(h.reg(9), 0);
  }
}

TEST(RegisterUtilities, ComparePairsAndDivMod) {
  Harness h;
  h.Run(Asm(R"(
      _compare_pairs R1, 2, 2, 5, 3, R50 = 1, 9
      _compare_pairs R2, 2, 2, 3, 5
      _compare_pairs R3
      _compare_pairs R4, -1, -1
      _div_mod R10, R11, -7, 2
      _div_mod R12, R13, 7, 0
      _div_mod R14, R15, -2147483648, -1
      _end
  )"));
  // 2 and 2 are equal, so 5 against 3 decides: the first is larger, giving 1. With the order
  // reversed the result is -1, and with no unequal pair it is 0.
  EXPECT_EQ(h.reg(1), 1);
  EXPECT_EQ(h.reg(50), 0);  // the pairs after the first unequal one are not evaluated
  EXPECT_EQ(h.reg(2), -1);
  EXPECT_EQ(h.reg(3), 0);
  EXPECT_EQ(h.reg(4), 0);
  EXPECT_EQ(Regs(h, 10, 6), (std::vector<int32_t>{-3, -1, 0, 0, INT32_MIN, 0}));
}

TEST(RegisterUtilities, SingleRegisterOperations) {
  struct Case {
    const char* op;
    int32_t before;
    const char* operand;
    int32_t after;
  };
  // Shift counts and bit numbers are taken modulo 32: _shl by 33 shifts by 1, and _bitclr 32
  // clears bit 0, turning -1 into -2. The unsigned forms read -1 as 4294967295, so _modu by 10
  // leaves 5.
  const Case cases[] = {
      {"_inc", 2147483647, nullptr, INT32_MIN},
      {"_dec", 0, nullptr, -1},
      {"_not", 0, nullptr, -1},
      {"_neg", INT32_MIN, nullptr, INT32_MIN},
      {"_shl", 1, "33", 2},
      {"_shl2", 3, "1", 6},
      {"_shr", -1, "1", 0x7FFFFFFF},
      {"_sar", -1, "1", -1},
      {"_rol", INT32_MIN | 1, "1", 3},
      {"_ror", 3, "1", INT32_MIN | 1},
      {"_and", 6, "3", 2},
      {"_or", 6, "3", 7},
      {"_xor", 6, "3", 5},
      {"_bitset", 0, "31", INT32_MIN},
      {"_bitclr", -1, "32", -2},
      {"_add", 2147483647, "1", INT32_MIN},
      {"_sub", INT32_MIN, "1", 2147483647},
      {"_mul", 65536, "65536", 0},
      {"_mul2", -3, "7", -21},
      {"_divu", -2, "2", 0x7FFFFFFF},
      {"_div", -2, "2", -1},
      {"_div", 7, "0", 0},
      {"_div", INT32_MIN, "-1", INT32_MIN},
      {"_modu", -1, "10", 5},
      {"_mod", -7, "2", -1},
      {"_mod", 0, "5", 0},
      {"_mod", INT32_MIN, "-1", 0},
  };
  for (const Case& c : cases) {
    Harness h;
    std::string line = std::string(c.op) + " R1";
    if (c.operand) line += std::string(", ") + c.operand;
    h.Run(Asm("_let R1, " + std::to_string(c.before) + "\n" + line + "\n_end\n"));
    EXPECT_EQ(h.reg(1), c.after) << line << " of " << c.before;
  }
  Harness h;
  // The register is read after the value, so an assignment inside the value counts.
  h.Run(Asm("_let R1, 5\n_add R1, R1 = 10\n_let_sar R2, -16, 34\n_end\n"));
  // The value expression sets R1 to 10 and yields 10, giving 20. Reading the register first would
  // have given 15.
  EXPECT_EQ(h.reg(1), 20);
  // 34 modulo 32 is a shift by 2 that keeps the sign: -16 becomes -4.
  EXPECT_EQ(h.reg(2), -4);
}

}  // namespace
}  // namespace qelta::test
