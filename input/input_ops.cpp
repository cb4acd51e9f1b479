// The key-hook table (ops 172, 173).
#include "script/opcode_families.h"
#include "script/operands.h"
#include "script/registers.h"

namespace qelta {
namespace {

// Input codes index 256-entry tables; other codes are refused.
uint8_t& TableEntry(std::array<uint8_t, 256>& table, int32_t code) {
  if (code < 0 || code > 255) ThrowScriptFault("input code " + std::to_string(code) + " is outside 0-255");
  return table[code];
}

int SetKeyHook(Engine& e) {
  SkipHeader(e);
  const int32_t code = ValueOperand(e);
  const int32_t flags = ValueOperand(e);
  TableEntry(e.input.key_hook_table, code) = static_cast<uint8_t>(flags);
  return 0;
}

int GetKeyHook(Engine& e) {
  SkipHeader(e);
  const int32_t r = RegisterOperand(e);
  const int32_t code = ValueOperand(e);
  Reg(e, r) = TableEntry(e.input.key_hook_table, code);
  return 0;
}

constexpr OpcodeInfo kOps[] = {
    {172, -1, "_set_key_hook", "VV", SetKeyHook},
    {173, -1, "_get_key_hook", "RV", GetKeyHook},
};

}  // namespace

std::span<const OpcodeInfo> InputOps() { return kOps; }

}  // namespace qelta
