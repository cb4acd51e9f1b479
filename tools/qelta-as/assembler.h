// The SO4 assembler: text in, script image out.
//
// One statement a line; ';' starts a comment; `name:` defines a label at the current offset
// (several may stand before a statement). A statement is an instruction (a mnemonic from the
// opcode catalogue, then its operands separated by commas) or a directive:
//   .byte / .half / .word  numbers (.word also labels, label+number)
//   .string "text"         the text in Shift-JIS and a NUL
//   .raw {hex bytes}       the bytes as they are
//   .block ... .endblock   a data block behind a _goto that jumps over it
//   .insn OPCODE [, {hex operand bytes}] [, LENGTH]   any instruction, even a malformed one
// Library members are written by name, or as DISPATCHER.N (e.g. mes_lib.99 {hex}) for any
// member number.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace qelta::as {

class InstructionSet;

struct Diagnostic {
  int line = 0;
  int column = 0;
  std::string message;
  std::string text;  // "file:line:column: message"
};

using LabelMap = std::map<std::string, uint32_t, std::less<>>;

struct AssembleResult {
  std::vector<uint8_t> bytes;  // the raw (unpacked) image
  std::vector<Diagnostic> diagnostics;
  // Things that assemble but are likely mistakes: structure statements that do not pair up
  // (a while without endwhile, a lone endif, an else outside an if).
  std::vector<Diagnostic> warnings;
  LabelMap labels;
  bool ok() const { return diagnostics.empty(); }
  std::string DiagnosticText() const;  // every diagnostic, one a line
  std::string WarningText() const;     // "file:line:column: warning: ...", one a line
};

struct AssembleOptions {
  const InstructionSet* set = nullptr;  // null: the engine's catalogue
  uint32_t origin = 0;                  // image offset of the first byte written
  const LabelMap* known_labels = nullptr;  // labels defined outside this text
};

AssembleResult Assemble(std::string_view source, std::string_view file_name);
AssembleResult Assemble(std::string_view source, std::string_view file_name, const AssembleOptions& options);

}  // namespace qelta::as
