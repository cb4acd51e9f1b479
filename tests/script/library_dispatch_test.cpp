// The library opcodes 224-231: dispatch to members, the instruction end mark and the
// warning of each library for a member it does not have.
#include <gtest/gtest.h>

#include <string>

#include "host/scheduler.h"
#include "platform/headless/headless_backend.h"
#include "script/library_dispatch.h"
#include "script/opcode_table.h"
#include "script/operands.h"
#include "script/registers.h"
#include "script/script_loader.h"
#include "support/asm.h"
#include "support/engine_harness.h"
#include "script/script_state.h"

namespace qelta::test {
namespace {

TEST(LibraryDispatch, UnknownMembersWarnWithTheirLibrarysTextAndAreSkipped) {
  struct Case {
    const char* instruction;
    const char* warning;
  };
  const Case cases[] = {
      {"icon_lib.28 {01 02 03}", "icon lib:未定義命令です"},
      {"mixer_lib.60", "mixer lib:未定義命令です"},
      {"sysstat_lib.15 {02 05 00 00 00 00}", "system status lib:未定義命令です"},
      {"filetime_lib.43 {FF FF FF FF FF FF FF FF}", "file/time lib:未定義命令です"},
      {"cdda_avi_lib.21", "cdda/avi lib:未定義命令です"},
      {"sysmouse_lib.25 {00}", "system/mouse lib:未定義命令です"},
      {"sysmouse2_lib.11", "system/mouse lib:未定義命令です"},
      {"mes_lib.14 {00 00 04 00}", "mes lib:未定義命令です"},  // operands that look like an op 0
      {"mes_lib.200", "mes lib:未定義命令です"},
  };
  for (const Case& c : cases) {
    Harness h;
    h.Run(Asm(std::string("_let R1, 1\n") + c.instruction + "\n_let R2, 2\n_end\n"));
    ASSERT_EQ(h.boxes().size(), 1u) << c.instruction;
    EXPECT_NE(h.boxes()[0].find(std::string("\twarning\tok\t")), std::string::npos) << h.boxes()[0];
    EXPECT_NE(h.boxes()[0].find(std::string("\t") + c.warning + " ("), std::string::npos) << h.boxes()[0];
    EXPECT_EQ(h.reg(1), 1) << c.instruction;
    EXPECT_EQ(h.reg(2), 2) << c.instruction;
  }
}

TEST(LibraryDispatch, AnInstructionWithoutAMemberNumberIsAScriptError) {
  Harness h;
  h.Run(Asm(".insn 231\n_let R2, 2\n_end\n"));
  ASSERT_EQ(h.boxes().size(), 1u);
  EXPECT_NE(h.boxes()[0].find("without a member number"), std::string::npos) << h.boxes()[0];
  EXPECT_EQ(h.reg(2), 0);
}

// A member with one fixed and two optional value operands, stored in registers 10-12 with the
// number of operands it found in register 13.
int OptionalMember(Engine& e) {
  int32_t found = 1;
  Reg(e, 10) = ValueOperand(e);
  for (int r = 11; r <= 12 && MemberOperandsRemain(e); ++r, ++found) Reg(e, r) = ValueOperand(e);
  Reg(e, 13) = found;
  return 0;
}

// The engine with a member of its own in the mes library, running until the script ends.
struct MemberRun {
  HeadlessBackend backend;
  MemoryLog log;
  Engine e{backend.platform(&log)};
  std::vector<int32_t> registers;

  explicit MemberRun(std::vector<uint8_t> image) {
    AllocateRegisters(e, 74096);
    ResetStringRegisterIndex(e);
    auto script = std::make_shared<ScriptImage>();
    script->bytes = std::move(image);
    StartMainScript(e, std::move(script));
    FillOpcodeTable(e);
    e.script.library_members[231 - kFirstLibraryOpcode][100] = OptionalMember;
    e.options.at_end = [this](Engine& engine) { registers = engine.script.registers; };
    for (int slice = 0; slice < 10 && !e.stopping; ++slice) RunSlice(e);
  }
};

TEST(LibraryDispatch, MembersSeeTheirOptionalOperandsThroughTheEndMark) {
  // mes_lib.100 carries one, two or three value operands; each instruction is followed by
  // another that must run as usual.
  const std::string one = "{01 07 00 00 00 00}";
  const std::string two = "{01 07 00 00 00 00 01 08 00 00 00 00}";
  const std::string three = "{01 07 00 00 00 00 01 08 00 00 00 00 01 09 00 00 00 00}";
  struct Case {
    std::string operands;
    std::vector<int32_t> seen;
  };
  const Case cases[] = {{one, {7, 0, 0, 1}}, {two, {7, 8, 0, 2}}, {three, {7, 8, 9, 3}}};
  for (const Case& c : cases) {
    MemberRun run(Asm("mes_lib.100 " + c.operands + "\n_let R20, 1\n_end\n"));
    ASSERT_FALSE(run.registers.empty());
    EXPECT_EQ(std::vector<int32_t>(run.registers.begin() + 10, run.registers.begin() + 14), c.seen) << c.operands;
    EXPECT_EQ(run.registers[20], 1);
    for (const std::string& line : run.log.lines) EXPECT_NE(line.rfind("box", 0), 0u) << line;
  }
}

}  // namespace
}  // namespace qelta::test
