// The library opcodes 224-231: a member number byte follows the header and selects one of the
// library's members (ops 208 and 209: a member word). Each subsystem lists its members in the catalogue (entries with
// member >= 0 and the member's function as handler); the engine's member tables are filled
// from there.
#pragma once

#include "engine/engine.h"
#include "script/script_state.h"

namespace qelta {

constexpr uint16_t kFirstLibraryOpcode = 224;
constexpr uint16_t kLastLibraryOpcode = 231;

// The handler of ops 224-231.
int LibraryOpcode(Engine& e);

constexpr uint16_t kFirstWordLibraryOpcode = 208;
constexpr uint16_t kLastWordLibraryOpcode = 209;
// The handler of ops 208 and 209, whose member number is a 32-bit word. A member the library
// does not have shows the library's warning when it has one, and is skipped by its length.
int WordLibraryOpcode(Engine& e);

// Fills the member tables from the catalogue.
void FillLibraryMembers(Engine& e);

// For members with optional trailing operands or lists up to the end of the instruction: true
// while the cursor is short of the instruction end mark.
inline bool MemberOperandsRemain(const Engine& e) {
  return e.script.cursor < e.script.instruction_end_mark;
}

}  // namespace qelta
