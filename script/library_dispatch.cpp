#include "script/library_dispatch.h"

#include "engine/error.h"
#include "base/encoding.h"
#include "script/opcode_catalogue.h"
#include "script/operands.h"
#include "engine/script_fault.h"
#include "script/script_state.h"

namespace qelta {

void FillLibraryMembers(Engine& e) {
  for (auto& members : e.script.library_members) members.fill(nullptr);
  for (const OpcodeInfo& info : OpcodeCatalogue()) {
    if (info.number < kFirstLibraryOpcode || info.number > kLastLibraryOpcode) continue;
    if (info.member < 0 || info.member >= kLibraryMembers || !info.handler) continue;
    e.script.library_members[info.number - kFirstLibraryOpcode][info.member] = info.handler;
  }
}

int LibraryOpcode(Engine& e) {
  ScriptState& s = e.script;
  const uint16_t opcode = e.scheduler.current_opcode;
  s.instruction_end_mark = InstructionEnd(e);
  if (e.scheduler.current_length < 5) ThrowScriptFault("library instruction without a member number");
  SkipHeader(e);
  const uint8_t member = ByteOperand(e);
  const Handler run = member < kLibraryMembers ? s.library_members[opcode - kFirstLibraryOpcode][member] : nullptr;
  if (run) return run(e);

  const DispatcherInfo* library = FindDispatcher(opcode);
  const char* warning = library && library->unknown_member_warning ? library->unknown_member_warning : "未定義命令です";
  ReportError(e, Sjis(warning), BoxIcon::Warning, BoxButtons::Ok);
  s.cursor = s.instruction_end_mark;  // the member's operands are skipped unread
  return 0;
}

}  // namespace qelta
