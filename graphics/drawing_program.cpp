/*
 * Decodes and runs one command of an integer drawing program per call. RunDrawingCommand checks
 * the code and the operand count against the program's end, then reports an end, jump or wait, or
 * draws through the command table or as a sprite. No position is kept between calls: the caller
 * continues from the outcome's next and acts on jumps and waits itself. Bad programs give a Fault
 * outcome with a reason.
 */
#include "graphics/drawing_program.h"

#include "engine/script_fault.h"
#include "graphics/blit.h"
#include "graphics/gradation.h"
#include "graphics/sprites.h"
#include "graphics/window_table.h"
#include "graphics/graphics_state.h"

namespace qelta {
namespace {

using Operands = const int32_t*;

// Takes three operands in a row, the window first and then x and y. There is no bounds check here;
// the operand count in the command table has to cover index i + 2.
At Place(Operands v, int i) { return At{v[i], v[i + 1], v[i + 2]}; }
uint32_t Pack3(Operands v, int i) { return PackBgr(v[i], v[i + 1], v[i + 2]); }

// A `cls` or `copy` from a program: what the opcodes would do, except that an effect on a
// shown window, which would only record a gradual transition, does nothing.
void ProgramCls(Engine& e, Operands v, bool rgb, bool present) {
  // v[0] is the effect and v[2] the window of the destination read by Place(v, 2).
  if (v[0] != 0 && IsShown(e, v[2])) return;
  Cls(e, v[0], v[1], rgb, Place(v, 2), v[5], v[6], present);
}

void ProgramCopy(Engine& e, Operands v, bool rgb, bool present) {
  // The destination window is v[7] here, because the source place and the size take operands 2 to
  // 6.
  if (v[0] != 0 && IsShown(e, v[7])) return;
  Copy(e, v[0], v[1], rgb, Place(v, 2), v[5], v[6], Place(v, 7), present);
}

// One row of the command table. The operand count leaves out the code itself, in_icons tells
// whether icon programs may use the command, and present is passed on to run.
struct Command {
  int32_t code;
  int operands;
  bool in_icons;
  void (*run)(Engine&, Operands, bool present);
  bool present;
};

// Each operation comes as a pair of codes: the even one (nearer zero for the blits) without
// presentation, the odd one with it.
#define PAIR(code, count, icons, body)                                                  \
  {code, count, icons, [](Engine& e, Operands v, bool p) { body; }, false},             \
  {code + 1, count, icons, [](Engine& e, Operands v, bool p) { body; }, true}

// Each count must be one more than the highest index its body reads, since the range check relies
// on it: -44 reads up to v[10] through Place(v, 8), so it has 11. The clears and copies are not
// neighbouring pairs; their presenting code is 4 higher, as -11 and -7.
const Command kCommands[] = {
    PAIR(-46, 8, false, SelfWeightBlendInPlace(e, Place(v, 0), v[3], v[4], Place(v, 5), p)),
    PAIR(-44, 11, false, SelfWeightBlend(e, Place(v, 0), Place(v, 3), v[6], v[7], Place(v, 8), p)),
    PAIR(-42, 10, true, ChannelMinInPlace(e, v[0], Place(v, 1), v[4], v[5], v[6], Place(v, 7), p)),
    PAIR(-40, 14, true, ChannelMin(e, v[0], Place(v, 1), v[4], Place(v, 5), v[8], v[9], v[10], Place(v, 11), p)),
    PAIR(-38, 15, true, MaskChannelFade(e, v[0], Place(v, 1), Place(v, 4), Place(v, 7), v[10], v[11], Place(v, 12), p)),
    PAIR(-36, 14, true, MaskFade(e, Place(v, 0), Place(v, 3), Place(v, 6), v[9], v[10], Place(v, 11), p)),
    PAIR(-34, 14, true, CrossFade(e, Pack3(v, 0), Place(v, 3), Place(v, 6), v[9], v[10], Place(v, 11), p)),
    PAIR(-32, 12, true, CrossFade(e, uint32_t(v[0]), Place(v, 1), Place(v, 4), v[7], v[8], Place(v, 9), p)),
    PAIR(-30, 11, true, CmpCopy(e, Place(v, 0), Place(v, 3), v[6], v[7], Place(v, 8), p)),
    PAIR(-28, 16, true, ShadowComposite(e, Pack3(v, 0), v[3], v[4], Place(v, 5), Place(v, 8), v[11], v[12], Place(v, 13), p)),
    PAIR(-26, 14, true, ShadowComposite(e, uint32_t(v[0]), v[1], v[2], Place(v, 3), Place(v, 6), v[9], v[10], Place(v, 11), p)),
    PAIR(-24, 13, true, GradationKeyCopy(e, Pack3(v, 0), v[3], v[4], Place(v, 5), v[8], v[9], Place(v, 10), p)),
    PAIR(-22, 11, true, GradationKeyCopy(e, uint32_t(v[0]), v[1], v[2], Place(v, 3), v[6], v[7], Place(v, 8), p)),
    PAIR(-20, 12, true, GradationShadowCopy(e, Pack3(v, 0), v[3], Place(v, 4), v[7], v[8], Place(v, 9), p)),
    PAIR(-18, 10, true, GradationShadowCopy(e, uint32_t(v[0]), v[1], Place(v, 2), v[5], v[6], Place(v, 7), p)),
    PAIR(-16, 11, true, GradationCopy(e, Pack3(v, 0), Place(v, 3), v[6], v[7], Place(v, 8), p)),
    PAIR(-14, 9, true, GradationCopy(e, uint32_t(v[0]), Place(v, 1), v[4], v[5], Place(v, 6), p)),
    {-12, 2, true, [](Engine& e, Operands v, bool) { ExchangeSurfaces(e, v[0], v[1]); }, false},
    {-11, 7, true, [](Engine& e, Operands v, bool p) { ProgramCls(e, v, true, p); }, false},
    {-10, 7, true, [](Engine& e, Operands v, bool p) { ProgramCls(e, v, false, p); }, false},
    {-9, 10, true, [](Engine& e, Operands v, bool p) { ProgramCopy(e, v, true, p); }, false},
    {-8, 10, true, [](Engine& e, Operands v, bool p) { ProgramCopy(e, v, false, p); }, false},
    {-7, 7, true, [](Engine& e, Operands v, bool p) { ProgramCls(e, v, true, p); }, true},
    {-6, 7, true, [](Engine& e, Operands v, bool p) { ProgramCls(e, v, false, p); }, true},
    {-5, 10, true, [](Engine& e, Operands v, bool p) { ProgramCopy(e, v, true, p); }, true},
    {-4, 10, true, [](Engine& e, Operands v, bool p) { ProgramCopy(e, v, false, p); }, true},
};

#undef PAIR

constexpr int32_t kFirstCode = -46;

// The command of a drawing code, by code + 46.
const Command* Find(int32_t code) {
  // Built once, on the first call. The 43 slots cover -46 to -4 without gaps; code -12, for
  // example, sits in slot 34. A new code outside that range needs a larger array and new limits
  // below.
  static const auto table = [] {
    std::array<const Command*, 43> t{};
    for (const Command& c : kCommands) t[static_cast<size_t>(c.code - kFirstCode)] = &c;
    return t;
  }();
  // Must precede the subtraction: a code below -46 would turn into a huge index when cast to
  // size_t.
  if (code < kFirstCode || code > -4) return nullptr;
  return table[static_cast<size_t>(code - kFirstCode)];
}

CommandOutcome Fault(const char* why) {
  CommandOutcome out;
  out.kind = CommandOutcome::Fault;
  out.why = why;
  return out;
}

}  // namespace

CommandOutcome RunDrawingCommand(Engine& e, std::span<const int32_t> program, size_t position, CommandSet set) {
  if (position >= program.size()) return Fault("the program runs past its end");
  const int32_t code = program[position];
  // Cannot wrap, because position is already known to be below the size.
  const size_t left = program.size() - position - 1;
  Operands v = program.data() + position + 1;
  CommandOutcome out;
  if (code == kProgramEnd) {
    out.kind = CommandOutcome::End;
    return out;
  }
  if (code == kProgramJump || code == kProgramWait) {
    // Icon programs may end or draw but not change their flow, so the same code is a fault there.
    if (set != CommandSet::Animation) return Fault("a jump or wait in an icon program");
    if (left < 1) return Fault("the program runs past its end");
    out.kind = code == kProgramJump ? CommandOutcome::Jump : CommandOutcome::Wait;
    out.value = v[0];
    // Points past the code and its single operand; the jump itself is not carried out here.
    out.next = position + 2;
    return out;
  }
  // A code that is not negative is itself the sprite's number, so only four operands follow it.
  int operands = 4;  // a sprite: window, x, y, present flag
  const Command* command = nullptr;
  if (code < 0) {
    command = Find(code);
    if (!command || (set == CommandSet::Icon && !command->in_icons)) return Fault("an unknown command code");
    operands = command->operands;
  }
  // The commands read their operands through a bare pointer, so this check has to come before any
  // of them runs.
  if (left < static_cast<size_t>(operands)) return Fault("the command's operands run past the program");
  try {
    if (command) {
      command->run(e, v, command->present);
    } else {
      // Only a flag of exactly 1 presents; any other value draws quietly.
      PutSprite08(e, code, v[0], v[1], v[2], v[3] == 1);
    }
  } catch (const ScriptFault& fault) {
    // Only ScriptFault is turned into an outcome; other exceptions pass to the caller.
    return Fault("an operand the operation refuses");
  }
  out.kind = CommandOutcome::Drew;
  // A copy at position 10 has 10 operands, so the next command starts at 21.
  out.next = position + 1 + static_cast<size_t>(operands);
  return out;
}

}  // namespace qelta
