/*
 * Steps small drawing programs held in slots, a tick at a time. AnimationTick counts a shared
 * phase down, picks the slots due on it and lets RunSlot pass their commands to RunDrawingCommand,
 * whose outcome moves the position, sets a delay or ends the slot. Starting and stopping only
 * change slot fields, so a new start draws nothing until a tick reaches the slot.
 */
#include "graphics/animation.h"

#include <string>

#include "graphics/drawing_program.h"
#include "graphics/messages.h"
#include "graphics/graphics_state.h"

namespace qelta {
namespace {

AnimationSlot* Slot(Engine& e, int32_t slot) {
  if (slot < 0 || slot >= kAnimationSlotCount) return nullptr;
  return &e.graphics.animation.slots[static_cast<size_t>(slot)];
}

bool InProgram(int64_t position) { return position >= 0 && position < kAnimationProgramSize; }

void StopFaulty(Engine& e, int index, AnimationSlot& s, const std::string& why) {
  s.active = 0;
  GraphicsNote(e, "animation slot " + std::to_string(index) + " stopped at position " +
                      std::to_string(s.position) + ": " + why);
}

// Runs the slot's program from its position until it waits, ends or goes wrong.
void RunSlot(Engine& e, int index, AnimationSlot& s) {
  for (int commands = 0; commands < kAnimationCommandsPerTick; ++commands) {
    if (!InProgram(s.position)) return StopFaulty(e, index, s, "the position lies outside the program");
    const CommandOutcome out = RunDrawingCommand(e, s.program, static_cast<size_t>(s.position), CommandSet::Animation);
    switch (out.kind) {
      case CommandOutcome::Drew:
        s.position = static_cast<int32_t>(out.next);
        break;
      case CommandOutcome::Jump:
        // The target is tested before it is stored, so the log names the position of the jump
        // itself.
        if (!InProgram(out.value)) return StopFaulty(e, index, s, "a jump outside the program");
        s.position = out.value;
        break;
      case CommandOutcome::Wait:
        s.delay = out.value;
        // The position already lies past the wait, so the slot resumes with the following command.
        s.position = static_cast<int32_t>(out.next);
        return;
      case CommandOutcome::End:
        s.active = 0;
        s.position = 0;
        return;
      case CommandOutcome::Fault:
        return StopFaulty(e, index, s, out.why);
    }
    if (e.stopping) return;
  }
  StopFaulty(e, index, s, std::to_string(kAnimationCommandsPerTick) + " commands without a wait");
}

}  // namespace

void ResetAnimation(Engine& e) {
  AnimationState& a = e.graphics.animation;
  a.stepping = 0;
  a.phase = 11;
  a.stepped = kAnimationSlotCount;
  for (AnimationSlot& s : a.slots) {
    s.active = 0;
    s.position = 0;
    s.delay = 0;
  }
}

void StartAnimation(Engine& e, int32_t slot) {
  if (AnimationSlot* s = Slot(e, slot)) {
    s->active = 1;
    s->position = 0;
    s->delay = 0;
  }
}

void StopAnimation(Engine& e, int32_t slot) {
  if (AnimationSlot* s = Slot(e, slot)) s->active = 0;
}

void StopAllAnimations(Engine& e) {
  for (AnimationSlot& s : e.graphics.animation.slots) s.active = 0;
}

void AnimationTick(Engine& e) {
  AnimationState& a = e.graphics.animation;
  // The phase runs 11, 10, ... 0 and back to 11, and moves on even while stepping is off.
  if (--a.phase < 0) a.phase = 11;
  if (a.stepping == 0) return;
  const uint32_t phase_bit = 1u << a.phase;
  for (int i = 0; i < a.stepped && i < kAnimationSlotCount; ++i) {
    AnimationSlot& s = a.slots[static_cast<size_t>(i)];
    if (s.active != 1 || !(static_cast<uint32_t>(s.phase_mask) & phase_bit)) continue;
    // Only ticks that match the phase mask use up the delay. With one flag of twelve set, a wait
    // of 2 skips two matching ticks and resumes on the third, 36 ticks after the wait.
    if (s.delay > 0) {
      --s.delay;
      continue;
    }
    RunSlot(e, i, s);
    if (e.stopping) return;
  }
}

}  // namespace qelta
