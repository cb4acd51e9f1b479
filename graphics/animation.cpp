#include "graphics/animation.h"
#include "graphics/graphics_state.h"

namespace qelta {
namespace {

AnimationSlot* Slot(Engine& e, int32_t slot) {
  if (slot < 0 || slot >= kAnimationSlotCount) return nullptr;
  return &e.graphics.animation.slots[static_cast<size_t>(slot)];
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

}  // namespace qelta
