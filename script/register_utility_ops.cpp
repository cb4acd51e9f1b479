// Register utilities: random numbers, blocks of registers, pair comparison, a combined
// division and single-register arithmetic (ops 572-575, 587, 588, 594-597, 604-624, 626-628).
#include <bit>
#include <string>

#include "script/expression_codes.h"
#include "script/opcode_families.h"
#include "script/operands.h"
#include "script/register_arithmetic.h"
#include "script/random.h"
#include "script/registers.h"
#include "script/script_state.h"

namespace qelta {

void SeedRandomAtStart(Engine& e) {
  const LaunchOptions& o = e.options;
  e.script.random_state = o.seed_given ? static_cast<uint32_t>(o.seed) : 1;
}

int32_t NextRandom(Engine& e) {
  uint32_t& state = e.script.random_state;
  state = state * 214013u + 2531011u;
  return static_cast<int32_t>((state >> 16) & 0x7FFF);
}

namespace {

using namespace arith;

// Seconds since 1970 of a calendar time (the fields of LocalNow).
int64_t CalendarSeconds(const LocalTime& t) {
  // Days from the civil date (proleptic Gregorian calendar).
  const int64_t y = t.year - (t.month <= 2);
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t mp = (t.month + 9) % 12;
  const int64_t doy = (153 * mp + 2) / 5 + t.day - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  const int64_t days = era * 146097 + doe - 719468;
  return days * 86400 + t.hour * 3600 + t.minute * 60 + t.second;
}

// ---- random numbers ----------------------------------------------------------------------------

int Random(Engine& e) {
  SkipHeader(e);
  const int32_t r = RegisterOperand(e);
  const int32_t a = ValueOperand(e);
  const int32_t b = ValueOperand(e);
  const int64_t low = std::min(a, b), high = std::max(a, b);
  const int64_t range = high - low + 1;  // up to 2^32, never 0
  Reg(e, r) = static_cast<int32_t>(low + NextRandom(e) % range);
  return 0;
}

// A seed of -1 takes the calendar time in seconds, or the command line's seed when one was
// given, so that such runs repeat as well.
int RandomSeed(Engine& e) {
  SkipHeader(e);
  const int32_t seed = ValueOperand(e);
  if (seed != -1) {
    e.script.random_state = U(seed);
  } else if (e.options.seed_given) {
    e.script.random_state = static_cast<uint32_t>(e.options.seed);
  } else {
    e.script.random_state = static_cast<uint32_t>(CalendarSeconds(e.platform.clock->LocalNow()));
  }
  return 0;
}

// ---- blocks of registers ------------------------------------------------------------------------

// The register a block starts at; outside the registers it stops the script with a message.
int64_t BlockStart(Engine& e, int64_t index, const char* what) {
  const int64_t count = static_cast<int64_t>(e.script.registers.size());
  if (index < 0 || index >= count) {
    ThrowScriptFault(std::string(what) + " starts at register " + std::to_string(index) +
                     ", outside the registers (0-" + std::to_string(count - 1) + ")");
  }
  return index;
}

// Registers first..last := 0, in either order; cut at the end of the registers.
void ClearBlock(Engine& e, int32_t a, int32_t b) {
  const int64_t first = BlockStart(e, std::min(a, b), "the block to clear");
  const int64_t last = std::min<int64_t>(std::max(a, b), int64_t(e.script.registers.size()) - 1);
  std::fill(e.script.registers.begin() + first, e.script.registers.begin() + last + 1, 0);
}

int ClearRegisters(Engine& e) {
  SkipHeader(e);
  const int32_t a = RegisterOperand(e);
  const int32_t b = RegisterOperand(e);
  ClearBlock(e, a, b);
  return 0;
}

int ClearRegistersByValue(Engine& e) {
  SkipHeader(e);
  const int32_t a = ValueOperand(e);
  const int32_t b = ValueOperand(e);
  ClearBlock(e, a, b);
  return 0;
}

// Register start + i * step := value for i = 0 .. count - 1; the block ends where it would
// leave the registers. A step of 0 writes one register, so however large the count, the work
// is bounded by the number of registers.
void FillBlock(Engine& e, int32_t start, int32_t count, int32_t value, int32_t step) {
  if (count <= 0) return;
  const int64_t size = static_cast<int64_t>(e.script.registers.size());
  int64_t at = BlockStart(e, start, "the block to fill");
  const int64_t n = step == 0 ? 1 : count;
  for (int64_t i = 0; i < n && at >= 0 && at < size; ++i, at += step) e.script.registers[at] = value;
}

template <bool kByValue>
int FillRegisters(Engine& e) {
  SkipHeader(e);
  const int32_t start = kByValue ? ValueOperand(e) : RegisterOperand(e);
  const int32_t count = ValueOperand(e);
  const int32_t value = OperandsRemain(e) ? ValueOperand(e) : 0;
  const int32_t step = OperandsRemain(e) ? ValueOperand(e) : 1;
  FillBlock(e, start, count, value, step);
  return 0;
}

// Register destination + i * dstep := register source + i * sstep, from i = 0 upward, each
// source read just before its destination is written; the copy ends where either side would
// leave the registers. With both steps 0 every round does the same, so one is enough.
void CopyBlock(Engine& e, int32_t source, int32_t destination, int32_t count, int32_t source_step,
               int32_t destination_step) {
  if (count <= 0) return;
  const int64_t size = static_cast<int64_t>(e.script.registers.size());
  int64_t from = BlockStart(e, source, "the block to copy from");
  int64_t to = BlockStart(e, destination, "the block to copy to");
  const int64_t n = source_step == 0 && destination_step == 0 ? 1 : count;
  int32_t* regs = e.script.registers.data();
  for (int64_t i = 0; i < n; ++i, from += source_step, to += destination_step) {
    if (from < 0 || from >= size || to < 0 || to >= size) break;
    regs[to] = regs[from];
  }
}

template <bool kByValue>
int CopyRegisters(Engine& e) {
  SkipHeader(e);
  const int32_t source = kByValue ? ValueOperand(e) : RegisterOperand(e);
  const int32_t destination = kByValue ? ValueOperand(e) : RegisterOperand(e);
  const int32_t count = ValueOperand(e);
  const int32_t source_step = OperandsRemain(e) ? ValueOperand(e) : 1;
  const int32_t destination_step = OperandsRemain(e) ? ValueOperand(e) : source_step;
  CopyBlock(e, source, destination, count, source_step, destination_step);
  return 0;
}

// R := the order of the first pair that differs; the pairs after it are not evaluated.
int ComparePairs(Engine& e) {
  SkipHeader(e);
  const int32_t r = RegisterOperand(e);
  int32_t order = 0;
  while (OperandsRemain(e)) {
    const int32_t x = ValueOperand(e);
    if (!OperandsRemain(e)) ThrowScriptFault("the last value has no partner to be compared with");
    const int32_t y = ValueOperand(e);
    if (x != y) {
      order = x > y ? 1 : -1;
      SkipInstruction(e);
      break;
    }
  }
  Reg(e, r) = order;
  return 0;
}

int DivMod(Engine& e) {
  SkipHeader(e);
  const int32_t q = RegisterOperand(e);
  const int32_t m = RegisterOperand(e);
  const int32_t a = ValueOperand(e);
  const int32_t b = ValueOperand(e);
  if (a == 0 || b == 0) {
    Reg(e, q) = 0;
    Reg(e, m) = 0;
  } else {
    Reg(e, q) = expr::Divide(a, b);  // INT_MIN / -1 wraps to INT_MIN, its remainder is 0
    Reg(e, m) = expr::Remainder(a, b);
  }
  return 0;
}

// ---- single registers ------------------------------------------------------------------------

using Unary = int32_t (*)(int32_t);
using Binary = int32_t (*)(int32_t, int32_t);

template <Unary f>
int InPlaceUnary(Engine& e) {
  SkipHeader(e);
  int32_t& r = Reg(e, RegisterOperand(e));
  r = f(r);
  return 0;
}

// R := f(R, V); the register is read after V has been evaluated.
template <Binary f>
int InPlaceBinary(Engine& e) {
  SkipHeader(e);
  const int32_t r = RegisterOperand(e);
  const int32_t v = ValueOperand(e);
  int32_t& reg = Reg(e, r);
  reg = f(reg, v);
  return 0;
}

int32_t Inc(int32_t a) { return expr::Add(a, 1); }
int32_t Dec(int32_t a) { return expr::Sub(a, 1); }


// R := a shifted right arithmetically by n.
int LetSar(Engine& e) {
  SkipHeader(e);
  const int32_t r = RegisterOperand(e);
  const int32_t a = ValueOperand(e);
  const int32_t n = ValueOperand(e);
  Reg(e, r) = Sar(a, n);
  return 0;
}

constexpr OpcodeInfo kOps[] = {
    {572, -1, "_random", "RVV", Random},
    {573, -1, "_random_seed", "V", RandomSeed},
    {574, -1, "_clear_reg", "RR", ClearRegisters},
    {575, -1, "_div_mod", "RRVV", DivMod},
    {587, -1, "_fill_reg", "RV[VV]", FillRegisters<false>},
    {588, -1, "_copy_reg_to_reg", "RRV[VV]", CopyRegisters<false>},
    {594, -1, "_compare_pairs", "RV*", ComparePairs},
    {595, -1, "_clear_reg_v", "VV", ClearRegistersByValue},
    {596, -1, "_fill_reg_v", "VV[VV]", FillRegisters<true>},
    {597, -1, "_copy_reg_to_reg_v", "VVV[VV]", CopyRegisters<true>},
    {604, -1, "_inc", "R", InPlaceUnary<Inc>},
    {605, -1, "_dec", "R", InPlaceUnary<Dec>},
    {606, -1, "_not", "R", InPlaceUnary<Not>},
    {607, -1, "_neg", "R", InPlaceUnary<expr::Neg>},
    {608, -1, "_shl", "RV", InPlaceBinary<Shl>},
    {609, -1, "_shr", "RV", InPlaceBinary<Shr>},
    {610, -1, "_rol", "RV", InPlaceBinary<Rol>},
    {611, -1, "_ror", "RV", InPlaceBinary<Ror>},
    {612, -1, "_and", "RV", InPlaceBinary<And>},
    {613, -1, "_or", "RV", InPlaceBinary<Or>},
    {614, -1, "_xor", "RV", InPlaceBinary<Xor>},
    {615, -1, "_bitset", "RV", InPlaceBinary<BitSet>},
    {616, -1, "_bitclr", "RV", InPlaceBinary<BitClr>},
    {617, -1, "_add", "RV", InPlaceBinary<expr::Add>},
    {618, -1, "_sub", "RV", InPlaceBinary<expr::Sub>},
    {619, -1, "_mul", "RV", InPlaceBinary<expr::Mul>},
    {620, -1, "_mul2", "RV", InPlaceBinary<expr::Mul>},
    {621, -1, "_divu", "RV", InPlaceBinary<DivU>},
    {622, -1, "_div", "RV", InPlaceBinary<Div>},
    {623, -1, "_modu", "RV", InPlaceBinary<ModU>},
    {624, -1, "_mod", "RV", InPlaceBinary<Mod>},
    {626, -1, "_shl2", "RV", InPlaceBinary<Shl>},
    {627, -1, "_let_sar", "RVV", LetSar},
    {628, -1, "_sar", "RV", InPlaceBinary<Sar>},
};

}  // namespace

std::span<const OpcodeInfo> RegisterUtilityOps() { return kOps; }

}  // namespace qelta
