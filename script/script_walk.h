// Walking an image instruction by instruction, by the length fields, as the structure searches
// do. A length below 4 or past the end of the image raises ScriptFault, so a walk always ends.
#pragma once

#include <cstdint>

#include "engine/engine.h"
#include "script/script_state.h"

namespace qelta {

uint16_t OpcodeAt(const Engine& e, uint32_t at);
uint16_t InstructionLengthAt(const Engine& e, uint32_t at);
// The offset of the instruction after the one at `at`.
uint32_t NextInstruction(const Engine& e, uint32_t at);

}  // namespace qelta
