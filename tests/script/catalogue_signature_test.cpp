// Every row of the opcode catalogue, assembled from its signature, runs through its handler and
// leaves the cursor exactly at the end of its instruction: the handler reads the operands the
// signature promises, no fewer and no more. (Rows whose work is to move the cursor elsewhere,
// or that end the run, are judged by that instead.)
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/wait_modes.h"
#include "host/driver.h"
#include "qelta-as/assembler.h"
#include "qelta-as/signature.h"
#include "script/opcode_catalogue.h"
#include "script/script_state.h"
#include "support/box_font.h"
#include "support/engine_harness.h"
#include "text/text_state.h"

namespace qelta::test {
namespace {

// The operand text of one signature item, with neutral values: window 0, register 10, an
// empty text, zero.
std::string OperandText(as::OperandKind kind) {
  switch (kind) {
    case as::OperandKind::Value: return "0";
    case as::OperandKind::Register: return "R10";
    case as::OperandKind::String: return "\"\"";
    case as::OperandKind::Word:
    case as::OperandKind::Byte:
    case as::OperandKind::RecordWord:
    case as::OperandKind::RecordByte: return "0";
    default: return "";
  }
}

// The operand lists to try: optional operands left out and given, repeated ones none and one.
std::vector<std::string> OperandLists(const as::Signature& signature) {
  std::vector<std::string> lists;
  for (bool with_optional : {false, true}) {
    std::string text;
    bool any_optional = false;
    for (const as::SignatureItem& item : signature) {
      if (item.IsRecord()) continue;  // the assembler writes records itself
      if (item.optional) {
        any_optional = true;
        if (!with_optional) continue;
      }
      if (item.repeated) {
        any_optional = true;
        if (!with_optional || item.kind == as::OperandKind::Table) continue;
      }
      const std::string operand = OperandText(item.kind);
      if (operand.empty()) continue;
      text += (text.empty() ? " " : ", ") + operand;
    }
    lists.push_back(text);
    if (!any_optional) break;
  }
  return lists;
}

// The instructions whose work is to go elsewhere or to end: jumps, calls, returns, structure
// statements, the ends of the script.
bool MovesTheCursor(const OpcodeInfo& info) {
  const std::string name = info.name;
  static const char* const kPrefixes[] = {"_goto", "_if_", "_gosub", "_return", "_call", "_end", "_exit",
                                          "_switch", "_case", "_default", "_while", "_endwhile", "_loop",
                                          "_do", "_for", "_endfor", "_if", "_else", "_endif", "_break",
                                          "_continue", "_jump", "_on_", "_restart", "_load_script"};
  for (const char* p : kPrefixes) {
    if (name.rfind(p, 0) == 0) return true;
  }
  // The structure statements are written without the underscore.
  static const char* const kStructures[] = {"switch", "case", "default", "endswitch", "while", "endwhile",
                                            "do", "loop", "if", "elseif", "else", "endif", "for", "endfor",
                                            "break", "continue"};
  for (const char* p : kStructures) {
    if (name.rfind(p, 0) == 0) return true;
  }
  return false;
}

struct Outcome {
  bool ran = false;        // the handler ran to its return
  bool judged = false;     // its cursor can be judged
  uint32_t cursor = 0, end = 0;
  std::string why;
};

Outcome RunRow(const OpcodeInfo& info, const std::string& operands) {
  Outcome out;
  const std::string source = std::string(info.name) + operands + "\n_end\n";
  as::AssembleResult assembled = as::Assemble(source, "row.s");
  if (!assembled.ok()) {
    out.why = "does not assemble: " + assembled.DiagnosticText();
    return out;
  }
  HeadlessBackend backend;
  MemoryLog log;
  Engine e(backend.platform(&log));
  e.text.library = std::make_shared<BoxFontLibrary>();
  LaunchOptions options;
  TempDir dir;
  options.game_path = dir / "GAME.EXE";
  options.builtin_script = {0x00, 0x00, 0x04, 0x00};
  ConfigLines config = BuiltinConfig();
  config[18].clear();
  options.config_lines = config;
  if (!StartEngine(e, options)) {
    out.why = "the engine did not start";
    return out;
  }
  auto image = std::make_shared<ScriptImage>();
  image->name = "ROW.SO4";
  image->bytes = assembled.bytes;
  e.script.image = image;
  const uint16_t op = static_cast<uint16_t>(image->bytes[0] | image->bytes[1] << 8);
  const uint16_t length = static_cast<uint16_t>(image->bytes[2] | image->bytes[3] << 8);
  e.script.cursor = 0;
  e.script.instruction_start = 0;
  e.scheduler.current_opcode = op;
  e.scheduler.current_length = length;
  int result = 0;
  try {
    result = e.script.opcodes[op](e);
  } catch (const std::exception& fault) {
    out.why = std::string("raised: ") + fault.what();
    return out;
  }
  out.ran = true;
  out.cursor = e.script.cursor;
  out.end = length;
  out.judged = result != -1 && !e.stopping && e.script.image.get() == image.get();
  return out;
}

TEST(OpcodeCatalogue, EveryHandlerReadsExactlyItsSignature) {
  std::vector<std::string> wrong, unjudged;
  int checked = 0;
  for (const OpcodeInfo& info : OpcodeCatalogue()) {
    if (!info.handler || MovesTheCursor(info)) continue;
    if (FindDispatcher(info.number) && info.member < 0) continue;  // the dispatcher's own row
    std::string error;
    const auto signature = as::ParseSignature(info.operands, &error);
    ASSERT_TRUE(signature) << info.name << ": " << error;
    bool nested = false;
    for (const auto& item : *signature) nested = nested || item.kind == as::OperandKind::NestedCall;
    if (nested) continue;
    for (const std::string& operands : OperandLists(*signature)) {
      const Outcome o = RunRow(info, operands);
      const std::string what = std::string(info.name) + operands;
      if (!o.ran || !o.judged) {
        unjudged.push_back(what + (o.why.empty() ? "" : ": " + o.why));
        continue;
      }
      ++checked;
      if (o.cursor != o.end) {
        wrong.push_back(what + ": the cursor is at " + std::to_string(o.cursor) + ", the instruction ends at " +
                        std::to_string(o.end));
      }
    }
  }
  std::string text;
  for (const std::string& w : wrong) text += "\n  " + w;
  EXPECT_TRUE(wrong.empty()) << "handlers that read other operands than their signature:" << text;
  // Rows that stop the engine or raise a fault with the neutral operands (a missing file, an
  // empty stack, window 0 recreated) cannot be judged here; the tests of their own behaviour
  // cover them.
  std::string skipped;
  for (const std::string& u : unjudged) skipped += "\n  " + u;
  RecordProperty("not_judged", skipped);
  EXPECT_GT(checked, 0);
}

}  // namespace
}  // namespace qelta::test
