// Plain and conditional jumps (ops 538, 576, 590, 591).
#include "script/opcode_families.h"
#include "script/operands.h"

namespace qelta {
namespace {

int Goto(Engine& e) {
  SkipHeader(e);
  JumpTo(e, WordOperand(e));
  return 0;
}

int GotoValue(Engine& e) {
  SkipHeader(e);
  JumpTo(e, static_cast<uint32_t>(ValueOperand(e)));
  return 0;
}

// Both operands are read before the test, so when no jump is made the cursor is already past them.
// With the value 5, (5 != 0) matches kJumpWhen in _if_goto, which jumps, and not in _ifnot_goto,
// which goes on.
template <bool kJumpWhen>
int IfGoto(Engine& e) {
  SkipHeader(e);
  const uint32_t target = WordOperand(e);
  if ((ValueOperand(e) != 0) == kJumpWhen) JumpTo(e, target);
  return 0;
}

constexpr OpcodeInfo kOps[] = {
    {538, -1, "_goto", "W", Goto},
    {576, -1, "_goto_value", "V", GotoValue},
    {590, -1, "_if_goto", "WV", IfGoto<true>},
    {591, -1, "_ifnot_goto", "WV", IfGoto<false>},
};

}  // namespace

std::span<const OpcodeInfo> JumpOps() { return kOps; }

}  // namespace qelta
