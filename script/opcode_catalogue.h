// The one opcode catalogue. The engine's 4096-entry table, the assembler and the disassembler
// are all built from it, so names and operand layouts cannot drift apart.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace qelta {

struct Engine;
// An opcode handler: on entry the cursor is at the instruction's first byte. Returns -1 when
// the engine was stopped, 1 to end the run slice, anything else (0) to go on.
using Handler = int (*)(Engine&);

// How the member number of a sub-dispatching opcode is encoded after the header.
enum class MemberKind : uint8_t { None, Byte, Word };

// Operand signature letters, in the order the handler reads them:
//   V  value operand (an expression)          R  register operand (an expression naming a register)
//   S  NUL-terminated Shift-JIS text          W  32-bit word (a number or a label)
//   B  one byte
//   w  a record word the engine writes at run time (the assembler emits 0 unless given)
//   b  a record byte the engine writes at run time
//   X* zero or more operands of kind X up to the end of the instruction
//   [ ...]  optional trailing operands, present when the instruction's length reaches them
//   T  a table of words (labels) up to the end of the instruction
//   C  a whole nested instruction of the next opcode (number + 1) up to the end: its own
//      header and length, then its operands by that opcode's signature (`_call` holds its
//      `_call_end`: target, frame register, size, arguments)
//   A* argument descriptors up to the end: byte 0 and a value, or byte 1 and a register
// The assembler writes the data blocks of `.block` behind the entry named `_goto` (one W), and
// indents the structure statements named switch/case/default/endswitch, while/endwhile,
// do/loop, if/elseif/else/endif and for/endfor when it disassembles.
struct OpcodeInfo {
  uint16_t number;
  int32_t member;        // -1: a plain opcode; otherwise the member number under `number`
  const char* name;
  const char* operands;  // signature, see above
  // Plain opcodes: the handler. Members: the member's function, entered with the cursor at its
  // first operand and run only by its dispatcher; null while the member is not built. A
  // subsystem lists the members of the libraries 224-231 and of ops 208 and 209 in its own
  // kOps, e.g.
  // {231, 0, "_mes_out", "VS", MesOut}; a member with optional trailing operands reads them
  // while MemberOperandsRemain(e) (script/library_dispatch.h). Members 128-255 are unknown.
  Handler handler;
};

// Sub-dispatchers: opcodes whose first operand selects a member.
struct DispatcherInfo {
  uint16_t number;
  MemberKind kind;
  const char* name;
  Handler handler = nullptr;                     // the opcode's handler; null: not built yet
  // UTF-8; shown for a member the library does not have (null: such a member is skipped
  // silently).
  const char* unknown_member_warning = nullptr;
};

std::span<const OpcodeInfo> OpcodeCatalogue();
std::span<const DispatcherInfo> Dispatchers();

const OpcodeInfo* FindOpcode(uint16_t number);                   // plain opcodes
const OpcodeInfo* FindMember(uint16_t number, int32_t member);   // members of a dispatcher
const OpcodeInfo* FindOpcodeByName(std::string_view name);       // plain opcodes and members
const DispatcherInfo* FindDispatcher(uint16_t number);

}  // namespace qelta
