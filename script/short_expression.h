// The expression shapes compiled scripts use most, decoded once into a fixed form:
//
//   x                 a lone operand
//   x y op            a binary operation
//   R = y             an assignment      (codes: R y assign)
//   R = x op y        an assignment of a binary operation (codes: R x y op assign)
//
// where x and y are a register or a number and R a register. For these codes the stack
// evaluator does nothing but push the operands, apply the one operator and store; decoded,
// the same happens without the stacks. Whoever runs a decoded form first makes sure that every
// register it names exists (RegisterLimit), because the stack evaluator would raise a
// ScriptFault there and the decoded form does not.
#pragma once

#include <cstddef>
#include <cstdint>

#include "script/expression_codes.h"

namespace qelta {

// The operators by a dense index: 0 takes the left operand alone, 1 + (code - kMultiply) is
// the binary code (the binary codes run without a gap from kMultiply to kLogicalOr).
enum class ShortOperator : uint8_t {
  Left = 0,
  Multiply, Divide, Remainder, Add, Subtract, ShiftLeft, ShiftRight, GreaterEqual, Greater,
  LessEqual, Less, Equal, NotEqual, And, Xor, Or, LogicalAnd, LogicalOr,
};
static_assert(static_cast<int>(ShortOperator::LogicalOr) == 1 + expr::kLogicalOr - expr::kMultiply);

struct ShortExpression {
  ShortOperator op = ShortOperator::Left;
  bool a_is_register = false;
  bool b_is_register = false;
  bool assigns = false;     // store the value into register `target`
  int32_t target = 0;
  int32_t a = 0;            // a register index or a number
  int32_t b = 0;

  // One more than the highest register the codes read or write; 0 when they name none.
  uint64_t RegisterLimit() const {
    uint64_t limit = 0;
    auto note = [&](bool is_register, int32_t index) {
      if (is_register && uint64_t(uint32_t(index)) + 1 > limit) limit = uint64_t(uint32_t(index)) + 1;
    };
    note(a_is_register, a);
    note(b_is_register, b);
    note(assigns, target);
    return limit;
  }
};
static_assert(sizeof(ShortExpression) == 16);

namespace expr {

[[gnu::always_inline]] inline uint32_t ReadWord(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

inline bool IsOperandCode(uint8_t code) { return code == kImmediate || code == kRegister; }
inline bool IsBinaryOperator(uint8_t code) { return code >= kMultiply && code <= kLogicalOr; }

// The operators as the stack evaluator applies them: a is the left operand.
[[gnu::always_inline]] inline int32_t Apply(ShortOperator op, int32_t a, int32_t b) {
  switch (op) {
    case ShortOperator::Left: return a;
    case ShortOperator::Multiply: return Mul(a, b);
    case ShortOperator::Divide: return Divide(a, b);
    case ShortOperator::Remainder: return Remainder(a, b);
    case ShortOperator::Add: return Add(a, b);
    case ShortOperator::Subtract: return Sub(a, b);
    case ShortOperator::ShiftLeft: return ShiftLeft(a, b);
    case ShortOperator::ShiftRight: return ShiftRightArithmetic(a, b);
    case ShortOperator::GreaterEqual: return a >= b;
    case ShortOperator::Greater: return a > b;
    case ShortOperator::LessEqual: return a <= b;
    case ShortOperator::Less: return a < b;
    case ShortOperator::Equal: return a == b;
    case ShortOperator::NotEqual: return a != b;
    case ShortOperator::And: return a & b;
    case ShortOperator::Xor: return a ^ b;
    case ShortOperator::Or: return a | b;
    case ShortOperator::LogicalAnd: return (a != 0) && (b != 0);
    case ShortOperator::LogicalOr: return (a != 0) || (b != 0);
  }
  __builtin_unreachable();  // the decoder makes no other
}

}  // namespace expr

// Decodes one of the shapes above from the `left` bytes at p. Returns the number of bytes of
// its codes (the final 0 included), or 0 for anything else.
inline size_t DecodeShortExpression(const uint8_t* p, size_t left, ShortExpression* out) {
  using namespace expr;
  auto operand = [&](const uint8_t* q, bool* is_register, int32_t* v) {
    *is_register = q[0] == kRegister;
    *v = static_cast<int32_t>(ReadWord(q + 1));
  };
  auto binary = [](uint8_t code) { return static_cast<ShortOperator>(1 + code - kMultiply); };
  ShortExpression x;
  if (left < 6 || !IsOperandCode(p[0])) return 0;
  operand(p, &x.a_is_register, &x.a);
  if (p[5] == kEnd) {  // x
    *out = x;
    return 6;
  }
  if (left < 12 || !IsOperandCode(p[5])) return 0;
  operand(p + 5, &x.b_is_register, &x.b);
  if (p[11] == kEnd && IsBinaryOperator(p[10])) {  // x y op
    x.op = binary(p[10]);
    *out = x;
    return 12;
  }
  if (p[11] == kEnd && p[10] == kAssign && x.a_is_register) {  // R = y
    x.assigns = true;
    x.target = x.a;
    x.a_is_register = x.b_is_register;
    x.a = x.b;
    x.b_is_register = false;
    x.b = 0;
    *out = x;
    return 12;
  }
  // R = x op y: the target's own push comes first.
  if (left < 18 || p[0] != kRegister || !IsOperandCode(p[10]) || !IsBinaryOperator(p[15]) ||
      p[16] != kAssign || p[17] != kEnd) {
    return 0;
  }
  x.assigns = true;
  x.target = x.a;
  operand(p + 5, &x.a_is_register, &x.a);
  operand(p + 10, &x.b_is_register, &x.b);
  x.op = binary(p[15]);
  *out = x;
  return 18;
}

// The value of a decoded expression, with its assignment done. Every register it names must
// lie below the register count. Inlined: where it runs in a loop, a call would cost as much
// as the work.
[[gnu::always_inline]] inline int32_t RunShortExpression(const ShortExpression& x, int32_t* regs) {
  const int32_t a = x.a_is_register ? regs[uint32_t(x.a)] : x.a;
  const int32_t b = x.b_is_register ? regs[uint32_t(x.b)] : x.b;
  const int32_t value = expr::Apply(x.op, a, b);
  if (x.assigns) regs[uint32_t(x.target)] = value;
  return value;
}

}  // namespace qelta
