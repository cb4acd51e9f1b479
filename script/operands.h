// The operand fetches every opcode handler uses. Each reads at `ScriptCursor` and advances it;
// a read past the end of the image raises ScriptFault.
#pragma once

#include <cstdint>

#include "engine/engine.h"
#include "script/script_state.h"

namespace qelta {

int32_t ValueOperand(Engine& e);
int32_t RegisterOperand(Engine& e);   // the register the expression names (its top entry's tag)
const char* StringOperand(Engine& e); // NUL-terminated Shift-JIS text inside the image
uint32_t WordOperand(Engine& e);
uint8_t ByteOperand(Engine& e);

// Skip the 4-byte instruction header.
inline void SkipHeader(Engine& e) { e.script.cursor = e.script.instruction_start + 4; }
inline uint32_t InstructionEnd(const Engine& e) {
  return e.script.instruction_start + e.scheduler.current_length;
}
// True while operands remain before instruction start + length (optional trailing operands
// and operand lists that run to the end of the instruction).
inline bool OperandsRemain(const Engine& e) { return e.script.cursor < InstructionEnd(e); }

// The index-th word of the table of words that fills the rest of the instruction; an index
// outside the table raises ScriptFault.
uint32_t TableWord(Engine& e, int32_t index);

// Write a 32-bit value or a byte at the cursor and advance it (records of control structures).
void StoreWordAtCursor(Engine& e, uint32_t value);
void StoreByteAtCursor(Engine& e, uint8_t value);

// Continue at image start + offset; a target outside the image raises ScriptFault.
void JumpTo(Engine& e, uint64_t offset);
// Skip the current instruction by its length.
void SkipInstruction(Engine& e);

}  // namespace qelta
