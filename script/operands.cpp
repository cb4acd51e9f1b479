#include "script/operands.h"

#include <array>
#include <cstring>
#include <string>

#include "script/decoded_instructions.h"
#include "script/expression_codes.h"
#include "script/registers.h"
#include "script/short_expression.h"
#include "script/script_state.h"

namespace qelta {
namespace {

[[noreturn]] void ThrowPastEnd(const char* what) {
  ThrowScriptFault(std::string(what) + " runs past the end of the script");
}

// The label slot of each expression code in the evaluator's dispatch table (0: skipped).
constexpr std::array<uint8_t, 256> MakeSlots() {
  std::array<uint8_t, 256> slots{};
  slots[expr::kEnd] = 1;
  slots[expr::kImmediate] = 2;
  slots[expr::kRegister] = 3;
  for (int code = expr::kPlain; code <= expr::kLogicalOr; ++code) slots[code] = static_cast<uint8_t>(code - expr::kPlain + 4);
  slots[expr::kAssign] = 28;
  return slots;
}
constexpr std::array<uint8_t, 256> kSlot = MakeSlots();

uint32_t ReadU32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Runs the postfix codes at the cursor; returns the top entry's value, or its tag when
// want_tag is set. The top entry lives in locals (top_value, top_tag); the entries below it in
// the arrays, entry 0 first. Entry 0 is the value 0 tagged register 0, so an empty expression
// yields 0, and register 0 as a register operand.
int32_t Evaluate(Engine& e, bool want_tag) {
  using namespace expr;
  ScriptState& s = e.script;
  const uint8_t* const base = s.image.data();
  const uint8_t* p = base + s.cursor;
  const uint8_t* const end = base + s.image.size();
  int32_t* const regs = s.registers.data();
  const uint64_t reg_count = s.registers.size();

  int32_t value[kStackEntries];
  int32_t tag[kStackEntries];
  int sp = 0;  // index of the top entry
  int32_t top_value = 0;
  int32_t top_tag = 0;

  auto reg = [&](int64_t r) -> int32_t& {
    if (static_cast<uint64_t>(r) >= reg_count) ThrowBadRegister(r, reg_count);
    return regs[r];
  };

  // Threaded dispatch: each code's handler jumps straight to the next code's handler, which
  // branch predictors follow far better than one shared switch. kSlot maps a code to its label.
  static void* const kLabels[] = {
      &&unknown, &&end_code, &&immediate, &&reg_code, &&plain, &&negate, &&complement,
      &&logical_not, &&address_of, &&indirect, &&multiply, &&divide, &&remainder, &&add,
      &&subtract, &&shift_left, &&shift_right, &&greater_equal, &&greater, &&less_equal, &&less,
      &&equal, &&not_equal, &&bit_and, &&bit_xor, &&bit_or, &&logical_and, &&logical_or,
      &&assign,
  };
#define QELTA_NEXT()                                  \
  do {                                                \
    if (p >= end) ThrowPastEnd("an expression");      \
    goto* kLabels[kSlot[*p++]];                       \
  } while (0)
#define QELTA_BINARY(label, expression)                              \
  label : {                                                          \
    if (sp == 0) ThrowScriptFault("expression stack underflow");     \
    const int32_t b = top_value;                                     \
    const int32_t a = value[--sp];                                   \
    top_value = (expression);                                        \
    top_tag = -1;                                                    \
    QELTA_NEXT();                                                    \
  }

  QELTA_NEXT();
end_code:
  s.cursor = static_cast<uint32_t>(p - base);
  return want_tag ? top_tag : top_value;
immediate:
reg_code: {
  if (end - p < 4) ThrowPastEnd("an expression");
  if (sp == kStackEntries - 1) ThrowScriptFault("expression stack overflow (more than 1023 entries)");
  const bool is_register = p[-1] == kRegister;
  const int32_t v = static_cast<int32_t>(ReadU32(p));
  p += 4;
  value[sp] = top_value;
  tag[sp] = top_tag;
  ++sp;
  if (is_register) {
    top_value = reg(v);
    top_tag = v;
  } else {
    top_value = v;
    top_tag = -1;
  }
  QELTA_NEXT();
}
plain:
  top_tag = -1;
  QELTA_NEXT();
negate:
  top_value = Neg(top_value);
  top_tag = -1;
  QELTA_NEXT();
complement:
  top_value = ~top_value;
  top_tag = -1;
  QELTA_NEXT();
logical_not:
  top_value = top_value == 0;
  top_tag = -1;
  QELTA_NEXT();
address_of:
  top_value = top_tag;
  top_tag = -1;
  QELTA_NEXT();
indirect: {
  const int32_t r = top_value;
  top_value = reg(r);
  top_tag = r;
  QELTA_NEXT();
}
  QELTA_BINARY(multiply, Mul(a, b))
  QELTA_BINARY(divide, Divide(a, b))
  QELTA_BINARY(remainder, Remainder(a, b))
  QELTA_BINARY(add, Add(a, b))
  QELTA_BINARY(subtract, Sub(a, b))
  QELTA_BINARY(shift_left, ShiftLeft(a, b))
  QELTA_BINARY(shift_right, ShiftRightArithmetic(a, b))
  QELTA_BINARY(greater_equal, a >= b)
  QELTA_BINARY(greater, a > b)
  QELTA_BINARY(less_equal, a <= b)
  QELTA_BINARY(less, a < b)
  QELTA_BINARY(equal, a == b)
  QELTA_BINARY(not_equal, a != b)
  QELTA_BINARY(bit_and, a & b)
  QELTA_BINARY(bit_xor, a ^ b)
  QELTA_BINARY(bit_or, a | b)
  QELTA_BINARY(logical_and, (a != 0) && (b != 0))
  QELTA_BINARY(logical_or, (a != 0) || (b != 0))
assign: {
  if (sp == 0) ThrowScriptFault("expression stack underflow");
  const int32_t b = top_value;
  reg(tag[--sp]) = b;
  top_value = b;
  top_tag = -1;
  QELTA_NEXT();
}
unknown:  // unknown codes are skipped
  QELTA_NEXT();
#undef QELTA_BINARY
#undef QELTA_NEXT
}

}  // namespace

namespace expr {
int32_t Divide(int32_t a, int32_t b) {
  if (b == 0) return 0;
  if (b == -1) return Neg(a);  // INT_MIN / -1 wraps to INT_MIN
  return a / b;
}
int32_t Remainder(int32_t a, int32_t b) {
  if (b == 0 || b == -1) return 0;
  return a % b;
}
}  // namespace expr

// The shapes compiled scripts use most (script/short_expression.h) are worked out without the
// stacks; they give exactly what the general evaluation gives, and anything else (an unknown
// register, another shape) takes the general way.
bool TryShortForms(ScriptState& s, int32_t* result) {
  if (s.cursor > s.image.size()) return false;
  // The lone number or register, the commonest operand of all, at once.
  const uint8_t* p = s.image.data() + s.cursor;
  if (s.image.size() - s.cursor >= 6 && p[5] == expr::kEnd && expr::IsOperandCode(p[0])) {
    const uint32_t v = ReadU32(p + 1);
    if (p[0] == expr::kRegister) {
      if (v >= s.registers.size()) return false;
      *result = s.registers[v];
    } else {
      *result = static_cast<int32_t>(v);
    }
    s.cursor += 6;
    return true;
  }
  ShortExpression x;
  const size_t length =
      s.cursor <= s.image.size() ? DecodeShortExpression(s.image.data() + s.cursor, s.image.size() - s.cursor, &x) : 0;
  if (length == 0 || x.RegisterLimit() > s.registers.size()) return false;
  *result = RunShortExpression(x, s.registers.data());
  s.cursor += static_cast<uint32_t>(length);
  return true;
}

int32_t ValueOperand(Engine& e) {
  int32_t v;
  if (e.script.fast_paths && TryShortForms(e.script, &v)) return v;
  return Evaluate(e, false);
}
// The commonest register operand, the codes "register r, end", names r: the stack evaluator
// pushes the register (raising the fault of a register outside the registers) and ends.
bool TryShortRegister(ScriptState& s, int32_t* result) {
  if (s.cursor > s.image.size() || s.image.size() - s.cursor < 6) return false;
  const uint8_t* p = s.image.data() + s.cursor;
  if (p[0] != expr::kRegister || p[5] != expr::kEnd) return false;
  const uint32_t r = ReadU32(p + 1);
  if (r >= s.registers.size()) return false;
  *result = static_cast<int32_t>(r);
  s.cursor += 6;
  return true;
}

int32_t RegisterOperand(Engine& e) {
  int32_t r;
  if (e.script.fast_paths && TryShortRegister(e.script, &r)) return r;
  return Evaluate(e, true);
}

const char* StringOperand(Engine& e) {
  ScriptState& s = e.script;
  const auto& bytes = s.image->bytes;
  const uint8_t* start = bytes.data() + s.cursor;
  const void* nul = s.cursor < bytes.size() ? std::memchr(start, 0, bytes.size() - s.cursor) : nullptr;
  if (!nul) ThrowPastEnd("a text operand");
  s.cursor = static_cast<uint32_t>(static_cast<const uint8_t*>(nul) - bytes.data()) + 1;
  return reinterpret_cast<const char*>(start);
}

uint32_t WordOperand(Engine& e) {
  ScriptState& s = e.script;
  if (s.cursor > s.image.size() || s.image.size() - s.cursor < 4) ThrowPastEnd("a word operand");
  const uint32_t v = ReadU32(s.image.data() + s.cursor);
  s.cursor += 4;
  return v;
}

uint8_t ByteOperand(Engine& e) {
  ScriptState& s = e.script;
  if (s.cursor >= s.image->bytes.size()) ThrowPastEnd("a byte operand");
  return s.image->bytes[s.cursor++];
}

uint32_t TableWord(Engine& e, int32_t index) {
  const uint32_t first = e.script.cursor;
  const uint32_t end = InstructionEnd(e);
  const uint32_t count = end > first ? (end - first) / 4 : 0;
  if (index < 0 || static_cast<uint32_t>(index) >= count) {
    ThrowScriptFault("table index " + std::to_string(index) + " is outside the table of " +
                     std::to_string(count) + " entries");
  }
  e.script.cursor = first + 4 * static_cast<uint32_t>(index);
  return WordOperand(e);
}


void StoreWordAtCursor(Engine& e, uint32_t value) {
  ScriptState& s = e.script;
  if (s.cursor > s.image->bytes.size() || s.image->bytes.size() - s.cursor < 4) ThrowPastEnd("a record");
  WriteImageWord(*s.image.get(), s.cursor, value);
  s.cursor += 4;
}

void StoreByteAtCursor(Engine& e, uint8_t value) {
  ScriptState& s = e.script;
  if (s.cursor >= s.image->bytes.size()) ThrowPastEnd("a record");
  WriteImageByte(*s.image.get(), s.cursor++, value);
}

void JumpTo(Engine& e, uint64_t offset) {
  if (offset >= e.script.image.size()) {
    ThrowScriptFault("jump to offset " + std::to_string(offset) + " outside the script (size " +
                     std::to_string(e.script.image->bytes.size()) + ")");
  }
  e.script.cursor = static_cast<uint32_t>(offset);
}

void SkipInstruction(Engine& e) { e.script.cursor = InstructionEnd(e); }

}  // namespace qelta
