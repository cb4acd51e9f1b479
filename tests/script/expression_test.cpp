#include <gtest/gtest.h>

#include "support/asm.h"
#include "support/engine_harness.h"

namespace qelta::test {
namespace {

// Little helpers to write instructions by hand, for the cases where exact bytes matter.
struct Bytes {
  std::vector<uint8_t> v;
  Bytes& u8(uint8_t b) { v.push_back(b); return *this; }
  Bytes& u16(uint16_t x) { return u8(x & 0xFF).u8(x >> 8); }
  Bytes& u32(uint32_t x) { return u16(x & 0xFFFF).u16(x >> 16); }
  Bytes& imm(int32_t x) { return u8(0x01).u32(static_cast<uint32_t>(x)); }
  Bytes& reg(int32_t r) { return u8(0x02).u32(static_cast<uint32_t>(r)); }
};

std::vector<uint8_t> Instruction(uint16_t op, const std::vector<uint8_t>& operands) {
  Bytes b;
  b.u16(op).u16(static_cast<uint16_t>(4 + operands.size()));
  b.v.insert(b.v.end(), operands.begin(), operands.end());
  return b.v;
}

std::vector<uint8_t> Script(std::initializer_list<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  auto end = Instruction(0, {});
  out.insert(out.end(), end.begin(), end.end());
  return out;
}

TEST(Expression, AssignmentStoresAndYields) {
  Harness h;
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
  EXPECT_EQ(Script({let}), Asm("_let R[3], 9\n_end"));
  Harness h;
  h.Run(Script({let}));
  EXPECT_EQ(h.reg(3), 9);
}

TEST(Expression, SystemRegistersStartValues) {
  Harness h;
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
