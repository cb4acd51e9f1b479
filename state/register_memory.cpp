/*
 * Gives byte views straight into register memory, so writing through a returned span changes the
 * registers themselves.
 */
#include "state/register_memory.h"

#include <algorithm>
#include <string>

#include "script/registers.h"
#include "script/string_registers.h"

namespace qelta {

std::span<uint8_t> RegistersFrom(Engine& e, int64_t first) {
  Reg(e, first);  // the first register must exist
  const RegisterBytes m = RegisterMemory(e);
  // A register takes 4 bytes, so register 5 starts at byte 20. The unsigned cast relies on the
  // check above having refused a negative index.
  const uint64_t at = static_cast<uint64_t>(first) * 4;
  return {m.data + at, static_cast<size_t>(m.size - at)};
}

void NoteCut(Engine& e, std::string_view command, uint64_t wanted, uint64_t room) {
  if (!e.platform.log) return;
  e.platform.log->WriteLine("note\t" + std::to_string(e.platform.events->TickCount()) + "\t" + std::string(command) +
                            ": " + std::to_string(wanted) + " bytes do not fit the " + std::to_string(room) +
                            " bytes of registers from the first one on; the rest is left out");
}

std::span<uint8_t> RegisterRun(Engine& e, int64_t first, int64_t count, std::string_view command) {
  const std::span<uint8_t> all = RegistersFrom(e, first);
  // With 10 registers, first 8 and count 5, 20 bytes are wanted and 8 remain: the note is logged
  // and 8 bytes are returned.
  const uint64_t wanted = count > 0 ? static_cast<uint64_t>(count) * 4 : 0;
  if (wanted > all.size()) NoteCut(e, command, wanted, all.size());
  return all.first(static_cast<size_t>(std::min<uint64_t>(wanted, all.size())));
}

}  // namespace qelta
