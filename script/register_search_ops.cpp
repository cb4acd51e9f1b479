// Op 770 (extend02): searching a block of registers for positive values. The base and out
// operands name registers by their number.
#include "script/opcode_families.h"
#include "script/operands.h"
#include "script/registers.h"

namespace qelta {
namespace {

// result := the number of the (n + 1)-th positive register of base .. base + count - 1, or -1.
int FindPositive(Engine& e) {
  const int32_t result = RegisterOperand(e);
  int64_t k = ValueOperand(e);
  const int64_t base = RegisterOperand(e), count = ValueOperand(e);
  int32_t found = -1;
  for (int64_t i = base; i < base + count; ++i) {
    if (Reg(e, i) <= 0) continue;
    if (k == 0) {
      found = static_cast<int32_t>(i);
      break;
    }
    --k;
  }
  Reg(e, result) = found;
  return 0;
}

constexpr int kPairs = 8;

// The 8 pairs from out on := (-1, 0), then (offset from base, value) of the positive registers
// from base + start on, up to base + count - 1.
int CollectPositive(Engine& e) {
  const int64_t start = ValueOperand(e), out = RegisterOperand(e), base = RegisterOperand(e), count = ValueOperand(e);
  for (int p = 0; p < kPairs; ++p) {
    Reg(e, out + 2 * p) = -1;
    Reg(e, out + 2 * p + 1) = 0;
  }
  int pairs = 0;
  for (int64_t j = start; j < count && pairs < kPairs; ++j) {
    const int32_t value = Reg(e, base + j);
    if (value <= 0) continue;
    Reg(e, out + 2 * pairs) = static_cast<int32_t>(j);
    Reg(e, out + 2 * pairs + 1) = value;
    ++pairs;
  }
  return 0;
}

constexpr OpcodeInfo kOps[] = {
    {770, 0, "_find_positive_register", "RVRV", FindPositive},
    {770, 1, "_collect_positive_registers", "VRRV", CollectPositive},
};

}  // namespace

std::span<const OpcodeInfo> RegisterSearchOps() { return kOps; }

}  // namespace qelta
