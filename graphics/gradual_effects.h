// The gradual `cls` and `copy`: one step per tick (wait modes 2 and 3), each drawing the
// pixels of the next frame of an 8 x 8 cell pattern, every `EffectDelay` + 1 ticks.
#pragma once

#include "engine/engine.h"
#include "graphics/graphics_state.h"

namespace qelta {

constexpr int kEffectDelayRegister = 1024;

// The 16 wipe patterns get their default frames (a diamond growing in every cell).
void ResetCopyPatterns(Engine& e);
// No gradual effect in progress.
void ClearGradualEffects(Engine& e);

// One step; the last one ends the wait mode.
void FillEffectStep(Engine& e);
void CopyEffectStep(Engine& e);

// Row r (0-7) of the cell mask of effect `effect` at step s; effect 1 uses the ordered codes.
uint8_t EffectCellRow(const Engine& e, int effect, int step, int r, int rect_height, int row_in_rect);

}  // namespace qelta
