// Register arithmetic, expression statements and script data tables (ops 512-533, 589, 592,
// 593, 625 and 175).
#include "script/expression_codes.h"
#include "script/opcode_families.h"
#include "script/operands.h"
#include "script/register_arithmetic.h"
#include "script/registers.h"
#include "script/script_state.h"

namespace qelta {
namespace {

using Unary = int32_t (*)(int32_t);
using Binary = int32_t (*)(int32_t, int32_t);

// R := f(V1)
template <Unary f>
int LetUnary(Engine& e) {
  // Operands are fetched in the order the script stores them, because each fetch moves the cursor
  // on to the next one.
  SkipHeader(e);
  const int32_t r = RegisterOperand(e);
  const int32_t v = ValueOperand(e);
  // Until here r is just a number; Reg checks it now, so a bad register faults after both operands
  // have been read.
  Reg(e, r) = f(v);
  return 0;
}

// R := f(V1, V2)
template <Binary f>
int LetBinary(Engine& e) {
  SkipHeader(e);
  const int32_t r = RegisterOperand(e);
  const int32_t a = ValueOperand(e);
  const int32_t b = ValueOperand(e);
  // Both values are fetched before the target is written, so the target register may also appear
  // in either expression.
  Reg(e, r) = f(a, b);
  return 0;
}

using namespace arith;

// R := Registers[sum of the values to the end of the instruction]
int LetIndex(Engine& e) {
  SkipHeader(e);
  const int32_t r = RegisterOperand(e);
  int32_t sum = 0;
  while (OperandsRemain(e)) sum = expr::Add(sum, ValueOperand(e));
  // Values 1000 and 3 read register 1003. With no values the sum stays 0 and register 0 is read.
  Reg(e, r) = Reg(e, sum);
  return 0;
}

// Registers[x1 + ... + x(n-1)] := xn
int SetIndex(Engine& e) {
  SkipHeader(e);
  int32_t sum = 0;
  int32_t last = 0;
  bool any = false;
  while (OperandsRemain(e)) {
    // A value joins the sum once another one follows it, which keeps the final value out of the
    // index. Values 100, 5 and 7 give sum 105 and last 7, so register 105 becomes 7.
    if (any) sum = expr::Add(sum, last);
    last = ValueOperand(e);
    any = true;
  }
  // A single value goes to register 0, since nothing was summed; an empty list sets register 0 to
  // 0.
  Reg(e, sum) = any ? last : 0;
  return 0;
}

// Evaluates each value and drops the result, so what remains is whatever the evaluation itself
// changes.
int Eval(Engine& e) {
  SkipHeader(e);
  while (OperandsRemain(e)) ValueOperand(e);
  return 0;
}

int Swap(Engine& e) {
  SkipHeader(e);
  const int32_t a = RegisterOperand(e);
  const int32_t b = RegisterOperand(e);
  // Both indexes are checked before anything is exchanged, so a bad one leaves the other register
  // as it was. Naming one register twice changes nothing.
  std::swap(Reg(e, a), Reg(e, b));
  return 0;
}

int LetWord(Engine& e) {
  SkipHeader(e);
  const int32_t r = RegisterOperand(e);
  const uint32_t w = WordOperand(e);
  // The word is taken raw from the instruction, with no expression evaluated; S keeps its bits, so
  // 0xFFFFFFFF becomes -1.
  Reg(e, r) = S(w);
  return 0;
}

// R := the word of the current image at offset + 4 * (sum of the values)
int GetTable(Engine& e) {
  SkipHeader(e);
  const int32_t r = RegisterOperand(e);
  const uint32_t offset = WordOperand(e);
  // Summed in 64 bits so that large values cannot wrap round to an offset that passes the range
  // check.
  int64_t index = 0;
  while (OperandsRemain(e)) index += ValueOperand(e);
  const auto& bytes = e.script.image->bytes;
  const int64_t at = int64_t(offset) + 4 * index;
  // All four bytes must lie inside the image: in one of 100 bytes, offset 96 is the last accepted.
  // The check covers the image, not the table, so a negative index passes while the offset stays
  // at 0 or above.
  if (at < 0 || at + 4 > int64_t(bytes.size())) {
    ThrowScriptFault("table entry at offset " + std::to_string(at) + " is outside the script");
  }
  const uint8_t* p = bytes.data() + at;
  // Built byte by byte, lowest first, so the entry needs no alignment and the host byte order does
  // not matter. Bytes 1, 2, 0, 0 give 513.
  Reg(e, r) = S(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
  return 0;
}

// The operand letters follow the fetch order of the handler: R a register, V a value, W a raw
// word, V* values up to the end of the instruction. Change both together.
constexpr OpcodeInfo kOps[] = {
    {512, -1, "_let", "RV", LetUnary<Identity>},
    {513, -1, "_let_not", "RV", LetUnary<Not>},
    {514, -1, "_let_neg", "RV", LetUnary<expr::Neg>},
    {515, -1, "_let_shl", "RVV", LetBinary<Shl>},
    {516, -1, "_let_shr", "RVV", LetBinary<Shr>},
    {517, -1, "_let_rol", "RVV", LetBinary<Rol>},
    {518, -1, "_let_ror", "RVV", LetBinary<Ror>},
    {519, -1, "_let_and", "RVV", LetBinary<And>},
    {520, -1, "_let_or", "RVV", LetBinary<Or>},
    {521, -1, "_let_xor", "RVV", LetBinary<Xor>},
    {522, -1, "_let_bitset", "RVV", LetBinary<BitSet>},
    {523, -1, "_let_bitclr", "RVV", LetBinary<BitClr>},
    {524, -1, "_let_add", "RVV", LetBinary<expr::Add>},
    {525, -1, "_let_sub", "RVV", LetBinary<expr::Sub>},
    {526, -1, "_let_mul", "RVV", LetBinary<expr::Mul>},
    {527, -1, "_let_mul2", "RVV", LetBinary<expr::Mul>},
    {528, -1, "_let_divu", "RVV", LetBinary<DivU>},
    {529, -1, "_let_div", "RVV", LetBinary<Div>},
    {530, -1, "_let_modu", "RVV", LetBinary<ModU>},
    {531, -1, "_let_mod", "RVV", LetBinary<Mod>},
    {532, -1, "_let_index", "RV*", LetIndex},
    {533, -1, "_set_index", "V*", SetIndex},
    {589, -1, "_eval", "V*", Eval},
    {592, -1, "_swap", "RR", Swap},
    {593, -1, "_let_word", "RW", LetWord},
    {625, -1, "_let_shl2", "RVV", LetBinary<Shl>},
    {175, -1, "_get_table", "RWV*", GetTable},
};

}  // namespace

std::span<const OpcodeInfo> RegisterOps() { return kOps; }

}  // namespace qelta
