/*
 * Builds the table that maps an opcode number to its handler, in steps that overwrite one another:
 * the undefined handler everywhere, then catalogue rows, then dispatchers, then four numbers set
 * back to undefined. The order of these steps decides which handler remains.
 */
#include "script/opcode_table.h"

#include <string>

#include "engine/error.h"
#include "script/library_dispatch.h"
#include "script/opcode_catalogue.h"
#include "script/operands.h"
#include "base/encoding.h"
#include "script/script_state.h"

namespace qelta {

int UndefinedOpcode(Engine& e) {
  const std::string text = Sjis("未定義命令です(") + std::to_string(e.scheduler.current_opcode) + ")";
  ReportError(e, text, BoxIcon::Warning, BoxButtons::Ok);
  // Skips the operands so that the script goes on with the next instruction.
  SkipInstruction(e);
  return 0;
}

void FillOpcodeTable(Engine& e) {
  e.script.opcodes.fill(UndefinedOpcode);
  for (const OpcodeInfo& info : OpcodeCatalogue()) {
    if (info.member < 0 && info.handler && info.number < 4096) e.script.opcodes[info.number] = info.handler;
  }
  for (const DispatcherInfo& d : Dispatchers()) {
    if (d.handler && d.number < 4096) e.script.opcodes[d.number] = d.handler;
  }
  for (int op : {38, 78, 144, 167}) e.script.opcodes[op] = UndefinedOpcode;
  FillLibraryMembers(e);
}

}  // namespace qelta
