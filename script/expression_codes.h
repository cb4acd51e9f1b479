// The postfix expression codes of value and register operands. The evaluator, the assembler
// and the disassembler share them.
#pragma once

#include <cstdint>

namespace qelta::expr {

enum Code : uint8_t {
  kEnd = 0x00,
  kImmediate = 0x01,   // 4 bytes follow: a value
  kRegister = 0x02,    // 4 bytes follow: a register index
  kPlain = 0x82,       // the top becomes a plain value (no register tag)
  kNegate = 0x83,
  kComplement = 0x84,
  kLogicalNot = 0x85,
  kAddressOf = 0x86,
  kIndirect = 0x87,
  kMultiply = 0x88,
  kDivide = 0x89,
  kRemainder = 0x8A,
  kAdd = 0x8B,
  kSubtract = 0x8C,
  kShiftLeft = 0x8D,
  kShiftRight = 0x8E,
  kGreaterEqual = 0x8F,
  kGreater = 0x90,
  kLessEqual = 0x91,
  kLess = 0x92,
  kEqual = 0x93,
  kNotEqual = 0x94,
  kAnd = 0x95,
  kXor = 0x96,
  kOr = 0x97,
  kLogicalAnd = 0x98,
  kLogicalOr = 0x99,
  kAssign = 0x9B,
};

// Entries of the evaluator's stacks; entry 0 is never pushed, so at most 1023 are pending.
constexpr int kStackEntries = 1024;

inline bool IsBinary(uint8_t code) {
  return (code >= kMultiply && code <= kLogicalOr) || code == kAssign;
}
inline bool IsUnary(uint8_t code) { return code >= kPlain && code <= kIndirect; }

// Results of the operators, defined for every input: division or remainder by zero gives 0,
// INT_MIN / -1 gives INT_MIN and INT_MIN % -1 gives 0, additions wrap around, shift counts are
// taken modulo 32.
int32_t Divide(int32_t a, int32_t b);
int32_t Remainder(int32_t a, int32_t b);
inline int32_t Wrap(uint32_t v) { return static_cast<int32_t>(v); }
inline int32_t Add(int32_t a, int32_t b) { return Wrap(uint32_t(a) + uint32_t(b)); }
inline int32_t Sub(int32_t a, int32_t b) { return Wrap(uint32_t(a) - uint32_t(b)); }
inline int32_t Mul(int32_t a, int32_t b) { return Wrap(uint32_t(a) * uint32_t(b)); }
inline int32_t Neg(int32_t a) { return Wrap(0u - uint32_t(a)); }
inline int32_t ShiftLeft(int32_t a, int32_t b) { return Wrap(uint32_t(a) << (uint32_t(b) & 31)); }
inline int32_t ShiftRightArithmetic(int32_t a, int32_t b) { return a >> (uint32_t(b) & 31); }

}  // namespace qelta::expr
