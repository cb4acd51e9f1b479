/*
 * Keeps and draws the gauge panel held in `e.graphics.gauge`. The sub-operations change that
 * state, and `DrawGaugePanel` turns it into pixels: it steps the current values toward their
 * targets, lays the band down, blends the masked pictures over it and presents the strip once.
 * Drawing therefore also changes state, and the speed of the gauges depends on how often it is
 * called, either by a script or by `GaugeTick`.
 */
#include "graphics/gauge_panel.h"

#include <algorithm>
#include <cstdlib>

#include "graphics/blit.h"
#include "graphics/gradation.h"
#include "graphics/present.h"
#include "graphics/window_table.h"
#include "graphics/graphics_state.h"

namespace qelta {
namespace {

constexpr int kFillPictures = 32, kMarkPictures = 33, kSpritePictures = 34, kBurstPictures = 35;
constexpr int kStripX = 348, kStripY = 4, kStripHeight = 51, kPresentWidth = 452;

// Only flag 0 is on; every other value, such as the -1 of `GaugePanelOff`, is off.
bool Live(const GaugePanel& g) { return g.panel_flag == 0; }

bool Has24(Engine& e, int window) {
  const Surface* s = SurfaceOf(e, window);
  return s && s->color == 24;
}

// A picture of window `pictures` at (px, py), its mask (py + mask_dy) below it, drawn at (x, y)
// of the panel window so that mask 0 shows the picture and larger values let the panel show
// through. Windows of 8 bits have no such draw: it is left out.
void Masked(Engine& e, int panel, int pictures, int px, int py, int mask_dy, int w, int h, int x, int y) {
  // `MaskFade` would report an error for an 8-bit window, and would do so again at every draw, so
  // the test comes first.
  if (!Has24(e, pictures) || !Has24(e, panel)) return;
  MaskFade(e, At{pictures, px, py}, At{panel, x, y}, At{pictures, px, py + mask_dy}, w, h, At{panel, x, y}, false);
}

// Copies a piece of one look at full strip height; `sy` picks the look: 0 marked, 51 filled, 102
// the rest.
void Band(Engine& e, int panel, int sx, int sy, int w, int x) {
  Copy(e, 0, -1, false, At{kFillPictures, sx, sy}, w, kStripHeight, At{panel, x, kStripY}, false);
}

struct FlashLook {
  int px, py, height, dy;
};

// In states 0 to 3 `py` + `height` is 32, so the picture is uncovered from its lower edge upward;
// states 4 to 6 then move it down to 23. States 7 to 12 are a cycle through the pictures at 39,
// 78, 117, 78, 39 and 0.
FlashLook FlashLookOf(int32_t state) {
  switch (state) {
    case 0: return {39, 29, 3, 4};
    case 1: return {39, 22, 10, 4};
    case 2: return {39, 14, 18, 4};
    case 3: return {39, 2, 30, 4};
    case 4: return {39, 0, 32, 9};
    case 5: return {39, 0, 32, 16};
    case 7: case 11: return {39, 0, 32, 23};
    case 8: case 10: return {78, 0, 32, 23};
    case 9: return {117, 0, 32, 23};
    default: return {0, 0, 32, 23};  // 6, and 12 on
  }
}

}  // namespace

// The product is taken in 64 bits so that no operand overflows. Both directions truncate, so a
// round trip can lose a little: 500 gives 206 pixels, which reads back as 498.
int32_t GaugePixels(int32_t per_mille) { return static_cast<int32_t>(int64_t(per_mille) * kGaugeTrack / 1000); }
int32_t GaugePerMille(int32_t pixels) { return static_cast<int32_t>(int64_t(pixels) * 1000 / kGaugeTrack); }

void StepGauge(int32_t* current, int32_t target) {
  if (*current == target) return;
  const int64_t distance = std::abs(int64_t(target) - *current);
  // A distance of 100 gives 12, cut to 6; a distance of 8 gives 1, raised to 2. At distance 1 the
  // step of 2 is stopped at the target by the min or max below.
  const int64_t d = std::clamp<int64_t>(distance >> 3, 2, 6);
  *current = static_cast<int32_t>(target > *current ? std::min<int64_t>(int64_t(*current) + d, target)
                                                    : std::max<int64_t>(int64_t(*current) - d, target));
}

void GaugePanelOff(Engine& e) {
  e.graphics.gauge.panel_flag = -1;
  e.graphics.gauge.animating = 0;
}

// Does not touch the panel flag, the sprite and fill positions or the flash state.
void ResetGaugePanel(Engine& e) {
  GaugePanel& g = e.graphics.gauge;
  g.sprite_frame = 0;
  g.flash_position = 0;
  g.burst = 0;
  g.fill_mark = -1;
  g.line_current = g.line_target = -1;
}

void DrawGaugePanel(Engine& e, bool advance) {
  GaugePanel& g = e.graphics.gauge;
  if (!Live(g) || g.window < 0 || g.window >= kWindowCount || !SurfaceOf(e, g.window)) return;
  const int P = g.window;

  // The band: the filled look up to the current value, the marked look from the mark to it.
  StepGauge(&g.fill_current, g.fill_target);
  // The pieces always join into 442 columns from 348, each taken from the same offset in its look.
  // With f = 200 and m = 150: 163 filled columns at 348, 50 marked at 511 and 229 of the rest at
  // 561. The band comes first because the masked pictures blend with what the panel already holds.
  const int f = g.fill_current, m = g.fill_mark;
  if (m != -1 && f > m) {
    Band(e, P, 0, 51, m + 13, kStripX);
    Band(e, P, m + 13, 0, f - m, 361 + m);
  } else {
    Band(e, P, 0, 51, f + 13, kStripX);
  }
  Band(e, P, f + 13, 102, 429 - f, 361 + f);

  // -1 is hidden, not a position, so it must not be stepped toward the target.
  if (g.line_current != -1) {
    StepGauge(&g.line_current, g.line_target);
    Masked(e, P, kMarkPictures, 156, 0, 26, 2, 26, 360 + g.line_current, 13);
  }

  StepGauge(&g.sprite_current, g.sprite_target);
  Masked(e, P, kSpritePictures, 36 * g.sprite_frame, 0, 51, 36, 51, std::max(kStripX + g.sprite_current, kStripX),
         kStripY);
  if (advance) g.sprite_frame = (g.sprite_frame + 1) % 4;

  if (g.flash_position != 0) {
    const FlashLook look = FlashLookOf(g.flash_state);
    // The smallest flash position, 9, lands exactly on the strip's left edge: 9 + 339 = 348.
    Masked(e, P, kMarkPictures, look.px, look.py, 32, 39, look.height, std::max(g.flash_position + 339, kStripX),
           look.dy);
    // 6 and 12 both lead to 7, so after the rise the flash repeats states 7 to 12 until its
    // position is set to 0.
    if (advance) g.flash_state = g.flash_state == 6 || g.flash_state >= 12 ? 7 : g.flash_state + 1;
  }

  // Each of the first three pictures lasts four draws; at 13 the fourth stays until the burst is
  // reset. This count ignores `advance`.
  if (g.burst >= 1 && g.burst <= 13) {
    const int k = g.burst <= 4 ? 0 : g.burst <= 8 ? 1 : g.burst <= 12 ? 2 : 3;
    Masked(e, P, kBurstPictures, 0, 84 * k, 42, 434, 41, 358, kStripY);
    if (g.burst < 13) ++g.burst;
  }

  // The pieces above are drawn without presenting, so a shown window changes once, with the
  // finished strip.
  if (IsShown(e, P)) PresentWindowRect(e, P, kStripX, kStripY, kPresentWidth, kStripHeight);
}

void GaugeTick(Engine& e) {
  const GaugePanel& g = e.graphics.gauge;
  if (g.animating != 0 && Live(g)) DrawGaugePanel(e, true);
}

}  // namespace qelta
