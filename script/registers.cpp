/*
 * Sets up the registers and the string-register index table, and raises the fault for an index
 * that Reg rejects.
 */
#include "script/registers.h"

#include <string>
#include "script/script_state.h"

namespace qelta {


void ThrowBadRegister(int64_t index, size_t count) {
  // The signed cast makes the upper bound read -1 for an empty register array instead of a huge
  // number.
  ThrowScriptFault("register index " + std::to_string(index) + " is outside the registers (0-" +
                   std::to_string(static_cast<int64_t>(count) - 1) + ")");
}

void SetSystemRegisterDefaults(Engine& e) {
  static constexpr int32_t kDefaults[24] = {
      256, 0, 0xFFFFFF, 256, 8,   // palette brightness, fade parameter and colour, target, step
      255, 0, 0, 3,               // choice look: normal
      252, 253, 251, 7,           // highlighted
      252, 253, 255, 7,           // pressed
      255, 0, 0, 3, 0, 0,         // TextColor, ShadowColor, BackColor, TextStyle, spacings
      0,                          // MessageSpeed
  };
  // Writes through Reg, so the registers must be allocated first and reach past the last system
  // register.
  for (int i = 0; i < 24; ++i) Reg(e, kSystemRegisterFirst + i) = kDefaults[i];
}

void AllocateRegisters(Engine& e, size_t count) {
  // Old contents are discarded, and references obtained from Reg may dangle afterwards.
  e.script.registers.assign(count, 0);
  SetSystemRegisterDefaults(e);
}

void ResetStringRegisterIndex(Engine& e) {
  for (int n = 0; n < kStringRegisterCount; ++n) {
    // Entry 2 names register 7128; the registers themselves are not touched.
    e.script.string_index[n] = kFirstStringRegister + 64 * n;
  }
}

}  // namespace qelta
