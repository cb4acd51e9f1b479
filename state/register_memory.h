// The registers as bytes from a first register on, for the commands that read files and
// registry values into them or write them out: a run is cut at the end of the registers.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "engine/engine.h"

namespace qelta {

// The register memory from register first to its end; a first register outside the registers
// raises ScriptFault.
std::span<uint8_t> RegistersFrom(Engine& e, int64_t first);
// count registers from first on (none for a count of 0 or less), cut at the end of the
// registers with a note naming the command.
std::span<uint8_t> RegisterRun(Engine& e, int64_t first, int64_t count, std::string_view command);
// A note for the log when bytes did not fit from register first on.
void NoteCut(Engine& e, std::string_view command, uint64_t wanted, uint64_t room);

}  // namespace qelta
