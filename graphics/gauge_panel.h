// The gauge panel: a sprite gauge, a filled band with a mark, a line gauge, a flash and a
// burst, drawn from the picture windows 32 (the band in three looks), 33 (line marker and
// flash), 34 (sprite frames) and 35 (burst frames) into the strip at (348, 4) of the panel
// window. Pictures with masks are drawn by `MaskFade` and need 24-bit windows.
#pragma once

#include <cstdint>

#include "engine/engine.h"
#include "graphics/graphics_state.h"

namespace qelta {

constexpr int32_t kGaugeTrack = 413;

// A per-mille value as pixels along the track (before clamping), and back.
int32_t GaugePixels(int32_t per_mille);
int32_t GaugePerMille(int32_t pixels);

// Moves a gauge toward its target: an eighth of the distance, at least 2 and at most 6
// pixels, never past it.
void StepGauge(int32_t* current, int32_t target);

// The panel off, as at start-up.
void GaugePanelOff(Engine& e);
// Sprite frame, flash position and burst back to none, no fill mark, the line gauge hidden.
void ResetGaugePanel(Engine& e);
// Draws the panel once (nothing while it is off or has no window), advancing its animations
// when asked; a shown panel window is presented.
void DrawGaugePanel(Engine& e, bool advance);
// The background service of the event check: an animating live panel is drawn with advance.
void GaugeTick(Engine& e);

}  // namespace qelta
