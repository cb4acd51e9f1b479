#include "script/operands.h"

#include <cstring>
#include <string>

#include "script/expression_codes.h"
#include "script/registers.h"

namespace qelta {
namespace {

[[noreturn]] void ThrowPastEnd(const char* what) {
  ThrowScriptFault(std::string(what) + " runs past the end of the script");
}

uint32_t ReadU32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

// Runs the postfix codes at the cursor; returns the top entry's value, or its tag when
// want_tag is set.
int32_t Evaluate(Engine& e, bool want_tag) {
  using namespace expr;
  ScriptState& s = e.script;
  const uint8_t* const base = s.image->bytes.data();
  const uint8_t* p = base + s.cursor;
  const uint8_t* const end = base + s.image->bytes.size();
  int32_t* const regs = s.registers.data();
  const uint64_t reg_count = s.registers.size();

  int32_t value[kStackEntries];
  int32_t tag[kStackEntries];
  int sp = 0;
  value[0] = 0;  // an empty expression yields 0, and register 0 as a register operand
  tag[0] = 0;

  auto reg = [&](int64_t r) -> int32_t& {
    if (r < 0 || static_cast<uint64_t>(r) >= reg_count) ThrowBadRegister(r, reg_count);
    return regs[r];
  };

  for (;;) {
    if (p >= end) ThrowPastEnd("an expression");
    const uint8_t code = *p++;
    switch (code) {
      case kEnd:
        s.cursor = static_cast<uint32_t>(p - base);
        return want_tag ? tag[sp] : value[sp];
      case kImmediate:
      case kRegister: {
        if (end - p < 4) ThrowPastEnd("an expression");
        if (sp == kStackEntries - 1) ThrowScriptFault("expression stack overflow (more than 1023 entries)");
        const int32_t v = static_cast<int32_t>(ReadU32(p));
        p += 4;
        ++sp;
        if (code == kImmediate) {
          value[sp] = v;
          tag[sp] = -1;
        } else {
          value[sp] = reg(v);
          tag[sp] = v;
        }
        break;
      }
      case kPlain: tag[sp] = -1; break;
      case kNegate: value[sp] = Neg(value[sp]); tag[sp] = -1; break;
      case kComplement: value[sp] = ~value[sp]; tag[sp] = -1; break;
      case kLogicalNot: value[sp] = value[sp] == 0; tag[sp] = -1; break;
      case kAddressOf: value[sp] = tag[sp]; tag[sp] = -1; break;
      case kIndirect: {
        const int32_t r = value[sp];
        value[sp] = reg(r);
        tag[sp] = r;
        break;
      }
      default: {
        if (!IsBinary(code)) break;  // unknown codes are skipped
        if (sp == 0) ThrowScriptFault("expression stack underflow");
        const int32_t b = value[sp];
        --sp;
        const int32_t a = value[sp];
        int32_t r;
        switch (code) {
          case kMultiply: r = Mul(a, b); break;
          case kDivide: r = Divide(a, b); break;
          case kRemainder: r = Remainder(a, b); break;
          case kAdd: r = Add(a, b); break;
          case kSubtract: r = Sub(a, b); break;
          case kShiftLeft: r = ShiftLeft(a, b); break;
          case kShiftRight: r = ShiftRightArithmetic(a, b); break;
          case kGreaterEqual: r = a >= b; break;
          case kGreater: r = a > b; break;
          case kLessEqual: r = a <= b; break;
          case kLess: r = a < b; break;
          case kEqual: r = a == b; break;
          case kNotEqual: r = a != b; break;
          case kAnd: r = a & b; break;
          case kXor: r = a ^ b; break;
          case kOr: r = a | b; break;
          case kLogicalAnd: r = (a != 0) && (b != 0); break;
          case kLogicalOr: r = (a != 0) || (b != 0); break;
          default:  // kAssign
            reg(tag[sp]) = b;
            r = b;
            break;
        }
        value[sp] = r;
        tag[sp] = -1;
        break;
      }
    }
  }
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

int32_t ValueOperand(Engine& e) { return Evaluate(e, false); }
int32_t RegisterOperand(Engine& e) { return Evaluate(e, true); }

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
  if (s.cursor > s.image->bytes.size() || s.image->bytes.size() - s.cursor < 4) ThrowPastEnd("a word operand");
  const uint32_t v = ReadU32(s.image->bytes.data() + s.cursor);
  s.cursor += 4;
  return v;
}

uint8_t ByteOperand(Engine& e) {
  ScriptState& s = e.script;
  if (s.cursor >= s.image->bytes.size()) ThrowPastEnd("a byte operand");
  return s.image->bytes[s.cursor++];
}

void SkipHeader(Engine& e) { e.script.cursor = e.script.instruction_start + 4; }

uint32_t InstructionEnd(const Engine& e) {
  return e.script.instruction_start + e.host.scheduler.current_length;
}

bool OperandsRemain(const Engine& e) { return e.script.cursor < InstructionEnd(e); }

void StoreWordAtCursor(Engine& e, uint32_t value) {
  ScriptState& s = e.script;
  if (s.cursor > s.image->bytes.size() || s.image->bytes.size() - s.cursor < 4) ThrowPastEnd("a record");
  uint8_t* p = s.image->bytes.data() + s.cursor;
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(value >> (8 * i));
  s.cursor += 4;
}

void StoreByteAtCursor(Engine& e, uint8_t value) {
  ScriptState& s = e.script;
  if (s.cursor >= s.image->bytes.size()) ThrowPastEnd("a record");
  s.image->bytes[s.cursor++] = value;
}

void JumpTo(Engine& e, uint64_t offset) {
  if (offset >= e.script.image->bytes.size()) {
    ThrowScriptFault("jump to offset " + std::to_string(offset) + " outside the script (size " +
                     std::to_string(e.script.image->bytes.size()) + ")");
  }
  e.script.cursor = static_cast<uint32_t>(offset);
}

void SkipInstruction(Engine& e) { e.script.cursor = InstructionEnd(e); }

}  // namespace qelta
