// The gauge panel's sub-operations of op 769 (extend01). Values come and go in per mille of
// the 413-pixel track, or in pixels where the name says so.
#include <algorithm>

#include "graphics/gauge_panel.h"
#include "graphics/window_table.h"
#include "script/opcode_families.h"
#include "script/operands.h"
#include "script/registers.h"
#include "graphics/graphics_state.h"

namespace qelta {
namespace {

// The one panel that every sub-operation below shares with `DrawGaugePanel` and `GaugeTick`; most
// of them only change its state, which shows at the next draw.
GaugePanel& Gauge(Engine& e) { return e.graphics.gauge; }

int32_t Clamped(int32_t per_mille, int32_t low) { return std::clamp(GaugePixels(per_mille), low, kGaugeTrack); }

// A sub-operation that sets part of the panel from a value operand.
template <void (*Set)(GaugePanel&, int32_t)>
int SetFromValue(Engine& e) {
  // The operand reaches `Set` raw; conversion, clamping and special values such as -1 are the
  // business of each lambda in the table.
  Set(Gauge(e), ValueOperand(e));
  return 0;
}

// A sub-operation that reads part of the panel into a register.
template <int32_t (*Get)(const GaugePanel&)>
int GetIntoRegister(Engine& e) {
  // The operand is the number of the register to write, not a value, so it is read with
  // `RegisterOperand`.
  const int32_t r = RegisterOperand(e);
  Reg(e, r) = Get(Gauge(e));
  return 0;
}

// Stops the background animation even when the panel is off, but resets the rest only while it is
// on. The sprite and fill positions stay as they are.
int Reset(Engine& e) {
  Gauge(e).animating = 0;
  if (Gauge(e).panel_flag == 0) ResetGaugePanel(e);
  return 0;
}

// Checks only the number. Whether the window exists is tested by `DrawGaugePanel` at each draw, so
// a window may be named before it is created.
int PanelWindow(Engine& e) {
  const int32_t window = ValueOperand(e);
  // A number outside the window table names no window: nothing is drawn until a good one.
  Gauge(e).window = window >= 0 && window < kWindowCount ? window : -1;
  return 0;
}

// With operand 0 the sprite frame and the flash state stand still, but the gauges still step
// toward their targets and a running burst still moves on.
int Draw(Engine& e) {
  const int32_t advance = ValueOperand(e);
  DrawGaugePanel(e, advance != 0);
  return 0;
}

// States 0 to 5 are the rise; 6 is the first that `_gauge_flash_risen` reports as 1. The next
// advancing draw of a visible flash goes on to 7.
int SkipFlashRise(Engine& e) {
  Gauge(e).flash_state = 6;
  return 0;
}

// From 1, each draw of the burst adds one up to 13, so `_gauge_burst_done` turns 1 after twelve
// draws. Starting again midway begins from the first picture.
int StartBurst(Engine& e) {
  Gauge(e).burst = 1;
  return 0;
}

// The second column is the byte that selects the sub-operation. Plain setters move current and
// target together, so the gauge jumps; the `_target` setters leave the current value for later
// draws to step. Flag 0 switches the panel on, and setting the flag also stops the animation.
constexpr OpcodeInfo kOps[] = {
    {769, 0, "_gauge_panel",
     "V", SetFromValue<[](GaugePanel& g, int32_t v) { g.panel_flag = v; g.animating = 0; }>},
    {769, 1, "_gauge_reset", "", Reset},
    {769, 2, "_gauge_animate", "V", SetFromValue<[](GaugePanel& g, int32_t v) { g.animating = v; }>},
    {769, 3, "_gauge_get_animate", "R", GetIntoRegister<[](const GaugePanel& g) { return g.animating; }>},
    {769, 4, "_gauge_window", "V", PanelWindow},
    {769, 5, "_gauge_draw", "V", Draw},
    {769, 6, "_gauge_sprite",
     "V", SetFromValue<[](GaugePanel& g, int32_t v) { g.sprite_current = g.sprite_target = Clamped(v, 9); }>},
    {769, 7, "_gauge_sprite_target", "V", SetFromValue<[](GaugePanel& g, int32_t v) { g.sprite_target = Clamped(v, 9); }>},
    {769, 8, "_gauge_get_sprite_pixels", "R", GetIntoRegister<[](const GaugePanel& g) { return g.sprite_current; }>},
    {769, 9, "_gauge_get_sprite_target_pixels", "R", GetIntoRegister<[](const GaugePanel& g) { return g.sprite_target; }>},
    {769, 10, "_gauge_get_sprite",
     "R", GetIntoRegister<[](const GaugePanel& g) { return GaugePerMille(g.sprite_current); }>},
    {769, 11, "_gauge_get_sprite_target",
     "R", GetIntoRegister<[](const GaugePanel& g) { return GaugePerMille(g.sprite_target); }>},
    {769, 12, "_gauge_flash", "V", SetFromValue<[](GaugePanel& g, int32_t v) {
       // Position 0 means no flash, so it must bypass the clamp, which would turn it into 9. A
       // small value such as 10 converts to 4 pixels and is raised to 9. Each call restarts the
       // rise.
       g.flash_position = v == 0 ? 0 : Clamped(v, 9);
       g.flash_state = 0;
     }>},
    {769, 13, "_gauge_flash_skip_rise", "", SkipFlashRise},
    {769, 14, "_gauge_flash_risen", "R", GetIntoRegister<[](const GaugePanel& g) { return g.flash_state >= 6 ? 1 : 0; }>},
    {769, 15, "_gauge_fill",
     "V", SetFromValue<[](GaugePanel& g, int32_t v) { g.fill_current = g.fill_target = Clamped(v, 0); }>},
    {769, 16, "_gauge_fill_target", "V", SetFromValue<[](GaugePanel& g, int32_t v) { g.fill_target = Clamped(v, 0); }>},
    {769, 17, "_gauge_fill_mark",
     "V", SetFromValue<[](GaugePanel& g, int32_t v) { g.fill_mark = v == -1 ? -1 : Clamped(v, 0); }>},
    {769, 18, "_gauge_get_fill_pixels", "R", GetIntoRegister<[](const GaugePanel& g) { return g.fill_current; }>},
    {769, 19, "_gauge_get_fill_target_pixels", "R", GetIntoRegister<[](const GaugePanel& g) { return g.fill_target; }>},
    {769, 20, "_gauge_get_fill",
     "R", GetIntoRegister<[](const GaugePanel& g) { return GaugePerMille(g.fill_current); }>},
    {769, 21, "_gauge_get_fill_target",
     "R", GetIntoRegister<[](const GaugePanel& g) { return GaugePerMille(g.fill_target); }>},
    {769, 22, "_gauge_burst", "", StartBurst},
    {769, 23, "_gauge_burst_done", "R", GetIntoRegister<[](const GaugePanel& g) { return g.burst >= 13 ? 1 : 0; }>},
    {769, 24, "_gauge_line", "V", SetFromValue<[](GaugePanel& g, int32_t v) {
       // -1 hides the line and is tested before conversion, since the clamp would make it 0. The
       // target setter has no such case, and a hidden line is not stepped, so it must be given a
       // position here before it can move.
       g.line_current = g.line_target = v == -1 ? -1 : Clamped(v, 0);
     }>},
    {769, 25, "_gauge_line_target", "V", SetFromValue<[](GaugePanel& g, int32_t v) { g.line_target = Clamped(v, 0); }>},
    {769, 26, "_gauge_line_arrived",
     "R", GetIntoRegister<[](const GaugePanel& g) { return g.line_current == g.line_target ? 1 : 0; }>},
};

}  // namespace

// The table has static storage, so the returned span stays valid for the whole run.
std::span<const OpcodeInfo> GaugeOps() { return kOps; }

}  // namespace qelta
