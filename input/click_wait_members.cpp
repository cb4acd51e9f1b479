// The icon library's members 14 and 15: the click-wait table, which says what input ends a
// message's click wait.
#include "input/input_state.h"
#include "script/opcode_families.h"
#include "script/operands.h"

namespace qelta {
namespace {

int ClearClickWaitTable(Engine& e) {
  e.input.click_wait_table.fill(0);
  return 0;
}

int SetClickWaitEntry(Engine& e) {
  const int32_t code = ValueOperand(e), value = ValueOperand(e);
  if (code >= 0 && code < static_cast<int32_t>(e.input.click_wait_table.size())) {
    e.input.click_wait_table[static_cast<size_t>(code)] = value;
  }
  return 0;
}

constexpr OpcodeInfo kOps[] = {
    {224, 14, "_clear_click_wait_inputs", "", ClearClickWaitTable},
    {224, 15, "_set_click_wait_input", "VV", SetClickWaitEntry},
};

}  // namespace

std::span<const OpcodeInfo> ClickWaitMemberOps() { return kOps; }

}  // namespace qelta
