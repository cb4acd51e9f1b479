// SocStack, subroutines within an image, jump tables, labels and calls with arguments
// (ops 534-537, 539, 540, 577-579, 581, 582, 210, 232, 233).
#include <string>

#include "engine/wait_modes.h"
#include "script/call_stacks.h"
#include "script/opcode_families.h"
#include "script/operands.h"
#include "script/registers.h"
#include "script/script_walk.h"
#include "script/script_state.h"

namespace qelta {
namespace {

// Push the return position, raise the immediate-run counter and continue at the target.
int CallWithin(Engine& e, uint32_t return_offset, uint64_t target) {
  if (!PushSoc(e, static_cast<int32_t>(return_offset))) return -1;
  ++e.scheduler.immediate_run;
  JumpTo(e, target);
  return 0;
}

int Push(Engine& e) {
  SkipHeader(e);
  return PushSoc(e, ValueOperand(e)) ? 0 : -1;
}

int Pop(Engine& e) {
  SkipHeader(e);
  const int32_t r = RegisterOperand(e);
  int32_t v;
  if (!PopSoc(e, &v)) return -1;
  Reg(e, r) = v;
  return 0;
}

int PushRange(Engine& e) {
  SkipHeader(e);
  const int32_t a = RegisterOperand(e), b = RegisterOperand(e);
  const int32_t low = std::min(a, b), high = std::max(a, b);
  Reg(e, low);
  Reg(e, high);
  for (int64_t r = low; r <= high; ++r) {
    if (!PushSoc(e, Reg(e, r))) return -1;
  }
  return 0;
}

int PopRange(Engine& e) {
  SkipHeader(e);
  const int32_t a = RegisterOperand(e), b = RegisterOperand(e);
  const int32_t low = std::min(a, b), high = std::max(a, b);
  Reg(e, low);
  Reg(e, high);
  for (int64_t r = high; r >= low; --r) {
    int32_t v;
    if (!PopSoc(e, &v)) return -1;
    Reg(e, r) = v;
  }
  return 0;
}

int Gosub(Engine& e) {
  SkipHeader(e);
  const uint32_t target = WordOperand(e);
  return CallWithin(e, InstructionEnd(e), target);
}

int GosubValue(Engine& e) {
  SkipHeader(e);
  const uint32_t target = static_cast<uint32_t>(ValueOperand(e));
  return CallWithin(e, InstructionEnd(e), target);
}

// Also the plain return from an event handler that ran in an entry of its own.
int Return(Engine& e) {
  SkipHeader(e);
  return ReturnToPoppedOffset(e) ? 0 : -1;
}

int GotoTable(Engine& e) {
  SkipHeader(e);
  const int32_t index = ValueOperand(e);
  JumpTo(e, TableWord(e, index));
  return 0;
}

int GosubTable(Engine& e) {
  SkipHeader(e);
  const int32_t index = ValueOperand(e);
  const uint32_t target = TableWord(e, index);
  return CallWithin(e, InstructionEnd(e), target);
}

int Label(Engine& e) {
  SkipHeader(e);
  ValueOperand(e);
  return 0;
}

// Walks forward by length to the first _label whose value equals; -1 when an op 1 comes first.
int FindLabel(Engine& e) {
  SkipHeader(e);
  const int32_t r = RegisterOperand(e);
  const int32_t wanted = ValueOperand(e);
  const uint32_t resume = e.script.cursor;
  int32_t found = -1;
  for (uint32_t at = InstructionEnd(e);; at = NextInstruction(e, at)) {
    const uint16_t op = OpcodeAt(e, at);
    if (op == 1) break;
    if (op == 581) {
      e.script.cursor = at + 4;
      if (ValueOperand(e) == wanted) {
        found = static_cast<int32_t>(at);
        break;
      }
    }
  }
  e.script.cursor = resume;
  Reg(e, r) = found;
  return 0;
}

int GetPosition(Engine& e) {
  const uint32_t here = e.script.instruction_start;
  SkipHeader(e);
  Reg(e, RegisterOperand(e)) = static_cast<int32_t>(here);
  return 0;
}

// _call: the header is followed by a whole _call_end instruction holding the target, the frame
// register F, the frame size N and the argument descriptors. Arguments go below the frame
// pointer b = R[F] (b, b-1, ...), then R[F] := b - N; the callee returns to the _call_end.
int Call(Engine& e) {
  SkipHeader(e);
  const uint32_t inner = e.script.cursor;
  e.script.cursor += 4;
  const uint32_t inner_end = inner + InstructionLengthAt(e, inner);
  const uint32_t target = WordOperand(e);
  const int32_t frame = RegisterOperand(e);
  const int32_t size = ValueOperand(e);
  const int32_t b = Reg(e, frame);
  for (int64_t k = 0; e.script.cursor < inner_end; ++k) {
    const uint8_t kind = ByteOperand(e);
    const int32_t value = kind == 1 ? Reg(e, RegisterOperand(e)) : ValueOperand(e);
    Reg(e, int64_t(b) - k) = value;
  }
  Reg(e, frame) = static_cast<int32_t>(int64_t(b) - size);
  return CallWithin(e, inner, target);
}

// _call_end: R[F] += N; each by-reference argument receives R[c], c being R[F] before.
int CallEnd(Engine& e) {
  SkipHeader(e);
  WordOperand(e);
  const int32_t frame = RegisterOperand(e);
  const int32_t size = ValueOperand(e);
  const int32_t c = Reg(e, frame);
  Reg(e, frame) = static_cast<int32_t>(uint32_t(c) + uint32_t(size));
  while (OperandsRemain(e)) {
    const uint8_t kind = ByteOperand(e);
    if (kind == 1) {
      const int32_t r = RegisterOperand(e);
      Reg(e, r) = Reg(e, c);
    } else {
      ValueOperand(e);
    }
  }
  return 0;
}

constexpr OpcodeInfo kOps[] = {
    {534, -1, "_push", "V", Push},
    {535, -1, "_pop", "R", Pop},
    {536, -1, "_push_range", "RR", PushRange},
    {537, -1, "_pop_range", "RR", PopRange},
    {539, -1, "_gosub", "W", Gosub},
    {577, -1, "_gosub_value", "V", GosubValue},
    {540, -1, "_return", "", Return},
    {578, -1, "_goto_table", "VT", GotoTable},
    {579, -1, "_gosub_table", "VT", GosubTable},
    {581, -1, "_label", "V", Label},
    {582, -1, "_find_label", "RV", FindLabel},
    {210, -1, "_get_position", "R", GetPosition},
    {232, -1, "_call", "C", Call},
    {233, -1, "_call_end", "WRVA*", CallEnd},
};

}  // namespace

std::span<const OpcodeInfo> SubroutineOps() { return kOps; }

}  // namespace qelta
