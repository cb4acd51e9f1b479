// Access to `Registers` with the index checked where it is used.
#pragma once

#include <cstdint>

#include "engine/engine.h"
#include "engine/script_fault.h"
#include "script/script_state.h"

namespace qelta {

[[noreturn]] void ThrowBadRegister(int64_t index, size_t count);

inline int32_t& Reg(Engine& e, int64_t index) {
  auto& regs = e.script.registers;
  if (index < 0 || static_cast<uint64_t>(index) >= regs.size()) ThrowBadRegister(index, regs.size());
  return regs[static_cast<size_t>(index)];
}

// The start values of the system registers 1000-1023.
void SetSystemRegisterDefaults(Engine& e);
// Allocate count zeroed registers and give the system registers their start values.
void AllocateRegisters(Engine& e, size_t count);
// Entry n of the string-register index table names register 7000 + 64 n.
void ResetStringRegisterIndex(Engine& e);

}  // namespace qelta
