#pragma once

#include "engine/engine.h"
#include "script/script_state.h"

namespace qelta {

// Every entry starts as the undefined-opcode handler; ops 0 and 1 end the script; every
// opcode of the catalogue gets its handler. 38, 78, 144 and 167 stay undefined.
void FillOpcodeTable(Engine& e);

int UndefinedOpcode(Engine& e);

}  // namespace qelta
