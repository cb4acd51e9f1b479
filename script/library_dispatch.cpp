/*
 * Sends a library instruction to the function of the member it names. FillLibraryMembers turns
 * catalogue rows into two handler tables in the script state and has to run before the first
 * dispatch. The two opcode handlers then mark the instruction's end, read the member number and
 * run the table entry; a null or absent entry goes to UnknownMember.
 */
#include "script/library_dispatch.h"

#include "engine/error.h"
#include "base/encoding.h"
#include "script/opcode_catalogue.h"
#include "script/operands.h"
#include "engine/script_fault.h"
#include "script/script_state.h"

namespace qelta {

void FillLibraryMembers(Engine& e) {
  // Clearing first lets the tables be filled again without keeping old handlers.
  for (auto& members : e.script.library_members) members.fill(nullptr);
  for (auto& members : e.script.word_members) members.clear();
  for (const OpcodeInfo& info : OpcodeCatalogue()) {
    if (info.number >= kFirstWordLibraryOpcode && info.number <= kLastWordLibraryOpcode && info.member >= 0 &&
        info.handler) {
      auto& members = e.script.word_members[info.number - kFirstWordLibraryOpcode];
      // The table grows to the highest member listed: member 5 in an empty table makes 6 entries,
      // with 0-4 null until their rows come.
      if (members.size() <= static_cast<size_t>(info.member)) members.resize(static_cast<size_t>(info.member) + 1);
      members[static_cast<size_t>(info.member)] = info.handler;
      continue;
    }
    if (info.number < kFirstLibraryOpcode || info.number > kLastLibraryOpcode) continue;
    if (info.member < 0 || info.member >= kLibraryMembers || !info.handler) continue;
    e.script.library_members[info.number - kFirstLibraryOpcode][info.member] = info.handler;
  }
}

namespace {

// A member the library does not have: its warning, when it has one; the operands are skipped.
int UnknownMember(Engine& e, uint16_t opcode) {
  const DispatcherInfo* library = FindDispatcher(opcode);
  if (library && library->unknown_member_warning) {
    ReportError(e, Sjis(library->unknown_member_warning), BoxIcon::Warning, BoxButtons::Ok);
  }
  // The operands were not read, so the cursor is set to the end mark; otherwise their bytes would
  // run as the next instruction.
  e.script.cursor = e.script.instruction_end_mark;
  return 0;
}

}  // namespace

int WordLibraryOpcode(Engine& e) {
  ScriptState& s = e.script;
  const uint16_t opcode = e.scheduler.current_opcode;
  // Set before the member runs, because MemberOperandsRemain and UnknownMember both depend on this
  // mark.
  s.instruction_end_mark = InstructionEnd(e);
  if (e.scheduler.current_length < 8) ThrowScriptFault("library instruction without a member word");
  SkipHeader(e);
  const uint32_t member = WordOperand(e);
  const auto& members = s.word_members[opcode - kFirstWordLibraryOpcode];
  const Handler run = member < members.size() ? members[member] : nullptr;
  if (run) return run(e);
  return UnknownMember(e, opcode);
}

int LibraryOpcode(Engine& e) {
  ScriptState& s = e.script;
  const uint16_t opcode = e.scheduler.current_opcode;
  s.instruction_end_mark = InstructionEnd(e);
  // 4 header bytes and the member byte make 5; the word form needs 4 + 4 = 8.
  if (e.scheduler.current_length < 5) ThrowScriptFault("library instruction without a member number");
  SkipHeader(e);
  const uint8_t member = ByteOperand(e);
  const Handler run = member < kLibraryMembers ? s.library_members[opcode - kFirstLibraryOpcode][member] : nullptr;
  if (run) return run(e);

  return UnknownMember(e, opcode);
}

}  // namespace qelta
