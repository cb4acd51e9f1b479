// The animation opcodes (180-185): the stepping switch, a slot's state, phase flags and
// program, and the number of stepped slots.
#include <string>

#include "graphics/animation.h"
#include "graphics/messages.h"
#include "script/opcode_families.h"
#include "script/operands.h"
#include "graphics/graphics_state.h"

namespace qelta {
namespace {

// Handlers return this result directly, so a refused opcode reports its message, stops the engine
// and yields -1.
int Refuse(Engine& e, const std::string& utf8) {
  ReportGraphicsError(e, utf8, BoxIcon::Warning);
  StopEngine(e);
  return -1;
}

bool ValidSlot(int32_t slot) { return slot >= 0 && slot < kAnimationSlotCount; }

AnimationSlot& SlotAt(Engine& e, int32_t slot) { return e.graphics.animation.slots[static_cast<size_t>(slot)]; }

int AnimeOn(Engine& e) {
  SkipHeader(e);
  // The phase is left alone, so stepping begins wherever the tick's countdown has got to.
  e.graphics.animation.stepping = 1;
  return 0;
}

int AnimeOff(Engine& e) {
  SkipHeader(e);
  e.graphics.animation.stepping = 0;
  return 0;
}

int Anime(Engine& e) {
  SkipHeader(e);
  // Declarators are evaluated from left to right, which keeps the reads in operand order.
  const int32_t slot = ValueOperand(e), active = ValueOperand(e), position = ValueOperand(e),
                delay = ValueOperand(e);
  if (!ValidSlot(slot)) return Refuse(e, "anime 番号が高すぎますす (_anime)");
  AnimationSlot& s = SlotAt(e, slot);
  // -1 keeps a field as it is. Other values are stored unchecked; RunSlot tests the position when
  // the slot next runs.
  if (active != -1) s.active = active;
  if (position != -1) s.position = position;
  if (delay != -1) s.delay = delay;
  return 0;
}

int SetAnimeValue(Engine& e) {
  SkipHeader(e);
  const int32_t slot = ValueOperand(e);
  uint32_t mask = 0;
  // The first flag goes to bit 11 and the twelfth to bit 0, matching the falling phase, so flags
  // take effect in operand order. A 1 followed by eleven zeros gives 0x800, due at phase 11 only.
  for (int i = 0; i < 12; ++i) mask |= static_cast<uint32_t>(ValueOperand(e)) << (11 - i);
  if (!ValidSlot(slot)) return Refuse(e, "anime 番号が高すぎますす (_set_anime_value)");
  SlotAt(e, slot).phase_mask = static_cast<int32_t>(mask);
  return 0;
}

int SetAnimeData(Engine& e) {
  SkipHeader(e);
  const int32_t slot = ValueOperand(e), position = ValueOperand(e);
  if (!ValidSlot(slot)) return Refuse(e, "anime 番号が高すぎますす (_set_anime_data)");
  // A position equal to the program size passes, but the loop below then stores nothing.
  if (position < 0 || position > kAnimationProgramSize) return Refuse(e, "anime data が多すぎます (_set_anime_dataa)");
  AnimationSlot& s = SlotAt(e, slot);
  // Values beyond the program area are read and dropped.
  for (int32_t at = position; OperandsRemain(e); ++at) {
    const int32_t value = ValueOperand(e);
    if (at < kAnimationProgramSize) s.program[static_cast<size_t>(at)] = value;
  }
  return 0;
}

int SetAnimeMax(Engine& e) {
  SkipHeader(e);
  const int32_t n = ValueOperand(e);
  // Slots count from 0, so 1 leaves only slot 0 stepped. Slots from n upwards keep their state and
  // stand still.
  if (n < 1 || n > kAnimationSlotCount) return Refuse(e, "anime 番号が高すぎますす (_set_anime_max)");
  e.graphics.animation.stepped = n;
  return 0;
}

// The thirteen operands of 183 are the slot and its twelve phase flags.
constexpr OpcodeInfo kOps[] = {
    {180, -1, "_anime_on", "", AnimeOn},
    {181, -1, "_anime_off", "", AnimeOff},
    {182, -1, "_anime", "VVVV", Anime},
    {183, -1, "_set_anime_value", "VVVVVVVVVVVVV", SetAnimeValue},
    {184, -1, "_set_anime_data", "VVV*", SetAnimeData},
    {185, -1, "_set_anime_max", "V", SetAnimeMax},
};

}  // namespace

std::span<const OpcodeInfo> AnimationOps() { return kOps; }

}  // namespace qelta
