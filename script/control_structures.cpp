// Structured statements (ops 541-559): switch, while, do/loop, if/elseif/else and for. Each
// finds its partner by a forward walk; where a closing instruction jumps back, the opening one
// writes the target into the closer's record in the image.
#include <string>

#include "engine/error.h"
#include "base/encoding.h"
#include "script/decoded_instructions.h"
#include "script/expression_codes.h"
#include "script/opcode_families.h"
#include "script/operands.h"
#include "script/registers.h"
#include "script/structure_walk.h"
#include "script/script_state.h"

namespace qelta {
namespace {

// Record sizes of the closers.
constexpr uint32_t kSwitchRecord = 5;  // value, state byte
constexpr uint32_t kWhileRecord = 4;   // position of the while
constexpr uint32_t kLoopRecord = 4;    // body position (the condition follows)
constexpr uint32_t kForRecord = 16;    // body, counter register, end, step

// States of a switch record.
constexpr uint8_t kSwitchIdle = 0, kSwitchEntered = 1, kSwitchTaken = 2;

int Fail(Engine& e, const char* message) {
  ReportError(e, Sjis(message), BoxIcon::Warning, BoxButtons::Ok);
  StopEngine(e);
  return -1;
}

// The offset of the record of the closer at `closer` (an instruction a walk found, so it lies
// inside the image). The closer's length must hold the record, so that a record never
// overwrites the next instruction.
uint32_t RecordOf(Engine& e, uint32_t closer, uint32_t record_bytes) {
  const uint8_t* const p = e.script.image.data() + closer;
  const uint32_t length = uint32_t(p[2]) | uint32_t(p[3]) << 8;
  if (length < 4 + record_bytes) {
    ThrowScriptFault("op " + std::to_string(OpcodeAt(e, closer)) + " at offset " + std::to_string(closer) +
                     " has the length " + std::to_string(length) + ", too short for its " +
                     std::to_string(record_bytes) + "-byte record");
  }
  return closer + 4;
}

void PutWord(Engine& e, uint32_t at, uint32_t v) { WriteImageWord(*e.script.image.get(), at, v); }
void PutByte(Engine& e, uint32_t at, uint8_t v) { WriteImageByte(*e.script.image.get(), at, v); }

uint32_t GetWord(Engine& e, uint32_t at) {
  const uint8_t* p = e.script.image.data() + at;
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

int Switch(Engine& e) {
  SkipHeader(e);
  const int32_t value = ValueOperand(e);
  const auto end = WalkForward(e, Walk::SwitchEnd, InstructionEnd(e));
  if (!end) return Fail(e, "switch の nest が異常です");
  const uint32_t record = RecordOf(e, *end, kSwitchRecord);
  PutWord(e, record, static_cast<uint32_t>(value));
  PutByte(e, record + 4, kSwitchEntered);
  return 0;
}

int EndSwitch(Engine& e) {
  const uint32_t record = RecordOf(e, e.script.instruction_start, kSwitchRecord);
  PutWord(e, record, 0);
  PutByte(e, record + 4, kSwitchIdle);
  e.script.cursor = e.script.instruction_start + 4 + kSwitchRecord;  // go on after the record
  return 0;
}

// case (with its value) and default: test this one and, while none is taken, the next ones
// of the same switch. A taken one runs its body, which falls through the cases after it.
int CaseOrDefault(Engine& e) {
  uint32_t at = e.script.instruction_start;
  const auto end = WalkForward(e, Walk::SwitchEnd, NextInstruction(e, at));
  if (!end) return Fail(e, "switch の nest が異常です");
  const uint32_t record = RecordOf(e, *end, kSwitchRecord);
  const int32_t value = static_cast<int32_t>(GetWord(e, record));
  const uint8_t state = e.script.image.data()[record + 4];
  if (state == kSwitchIdle) return Fail(e, "switch を通過していないのに case があります");
  for (;;) {
    e.script.cursor = at + 4;
    const bool taken =
        OpcodeAt(e, at) == kOpDefault || ValueOperand(e) == value || state == kSwitchTaken;
    if (taken) {
      PutByte(e, RecordOf(e, *end, kSwitchRecord) + 4, kSwitchTaken);
      return 0;
    }
    const auto next = WalkForward(e, Walk::SwitchCase, NextInstruction(e, at));
    if (!next) return Fail(e, "endswitch と case の対応が異常です");
    if (OpcodeAt(e, *next) == kOpEndSwitch) {
      JumpTo(e, *next);
      return 0;
    }
    at = *next;
  }
}

int Break(Engine& e) {
  const auto closer = WalkForward(e, Walk::Break, InstructionEnd(e));
  if (!closer) return Fail(e, "endswitch/endfor/endwhile と break の対応が異常です");
  JumpTo(e, NextInstruction(e, *closer));
  return 0;
}

int While(Engine& e) {
  const uint32_t self = e.script.instruction_start;
  SkipHeader(e);
  const int32_t condition = ValueOperand(e);
  const auto end = WalkForward(e, Walk::WhileEnd, InstructionEnd(e));
  if (!end) return Fail(e, "while と endwhile の対応が異常です");
  if (condition == 0) {
    JumpTo(e, NextInstruction(e, *end));
    return 0;
  }
  PutWord(e, RecordOf(e, *end, kWhileRecord), self);
  return 0;
}

int EndWhile(Engine& e) {
  SkipHeader(e);
  JumpTo(e, WordOperand(e));
  return 0;
}

int Do(Engine& e) {
  SkipHeader(e);
  const uint32_t body = e.script.cursor;
  const auto loop = WalkForward(e, Walk::LoopEnd, InstructionEnd(e));
  if (!loop) return Fail(e, "do と loop の対応が異常です");
  PutWord(e, RecordOf(e, *loop, kLoopRecord), body);
  return 0;
}

int Loop(Engine& e) {
  SkipHeader(e);
  const uint32_t body = WordOperand(e);
  if (ValueOperand(e) != 0) JumpTo(e, body);
  return 0;
}

int If(Engine& e) {
  SkipHeader(e);
  if (ValueOperand(e) != 0) return 0;
  uint32_t from = InstructionEnd(e);
  for (;;) {
    const auto stop = WalkForward(e, Walk::IfBranch, from);
    if (!stop) return Fail(e, "if と endif の対応が異常です");
    const uint16_t op = OpcodeAt(e, *stop);
    if (op == kOpEndIf || op == kOpElse) {
      JumpTo(e, NextInstruction(e, *stop));
      return 0;
    }
    e.script.cursor = *stop + 4;  // an elseif: its branch runs when its condition holds
    if (ValueOperand(e) != 0) return 0;
    from = NextInstruction(e, *stop);
  }
}

// else, and elseif after its condition: reached from a branch that ran; skip to the endif.
int SkipToEndIf(Engine& e) {
  const auto end = WalkForward(e, Walk::IfEnd, InstructionEnd(e));
  if (!end) return Fail(e, "elseif と endif の対応が異常です");
  JumpTo(e, NextInstruction(e, *end));
  return 0;
}

int Else(Engine& e) { return SkipToEndIf(e); }

int ElseIf(Engine& e) {
  SkipHeader(e);
  ValueOperand(e);  // evaluated for its effects and discarded
  return SkipToEndIf(e);
}

int EndIf(Engine& e) {
  SkipHeader(e);
  return 0;
}

bool ForRuns(int32_t counter, int32_t end, int32_t step) {
  return step >= 0 ? counter <= end : counter >= end;
}

int For(Engine& e) {
  SkipHeader(e);
  const int32_t counter = RegisterOperand(e);
  const int32_t start = ValueOperand(e);
  const int32_t end = ValueOperand(e);
  const int32_t step = ValueOperand(e);
  const uint32_t body = e.script.cursor;
  Reg(e, counter) = start;
  const auto closer = WalkForward(e, Walk::ForEnd, InstructionEnd(e));
  if (!closer) return Fail(e, "for と endfor の対応が異常です");
  if (!ForRuns(start, end, step)) {
    JumpTo(e, NextInstruction(e, *closer));
    return 0;
  }
  const uint32_t record = RecordOf(e, *closer, kForRecord);
  PutWord(e, record, body);
  PutWord(e, record + 4, static_cast<uint32_t>(counter));
  PutWord(e, record + 8, static_cast<uint32_t>(end));
  PutWord(e, record + 12, static_cast<uint32_t>(step));
  return 0;
}

int EndFor(Engine& e) {
  SkipHeader(e);
  const uint32_t body = WordOperand(e);
  const int32_t counter_register = static_cast<int32_t>(WordOperand(e));
  const int32_t end = static_cast<int32_t>(WordOperand(e));
  const int32_t step = static_cast<int32_t>(WordOperand(e));
  int32_t& counter = Reg(e, counter_register);
  counter = expr::Add(counter, step);
  if (ForRuns(counter, end, step)) {
    JumpTo(e, body);
  } else {
    counter = expr::Sub(counter, step);  // the counter keeps the last value the body ran with
  }
  return 0;
}

constexpr OpcodeInfo kOps[] = {
    {541, -1, "switch", "V", Switch},
    {542, -1, "endswitch", "wb", EndSwitch},
    {543, -1, "case", "V", CaseOrDefault},
    {544, -1, "default", "", CaseOrDefault},
    {545, -1, "break", "", Break},
    {546, -1, "while", "V", While},
    {547, -1, "while2", "V", While},
    {548, -1, "endwhile", "w", EndWhile},
    {549, -1, "do", "", Do},
    {550, -1, "loop", "wV", Loop},
    {551, -1, "loop2", "wV", Loop},
    {552, -1, "if", "V", If},
    {553, -1, "if2", "V", If},
    {554, -1, "else", "", Else},
    {555, -1, "elseif", "V", ElseIf},
    {556, -1, "elseif2", "V", ElseIf},
    {557, -1, "endif", "", EndIf},
    {558, -1, "for", "RVVV", For},
    {559, -1, "endfor", "wwww", EndFor},
};

}  // namespace

std::span<const OpcodeInfo> ControlStructureOps() { return kOps; }

}  // namespace qelta
