// What the drawing subsystem adds to the scheduler: the gradual fill and copy of wait modes 2
// and 3, and the gauge panel, animation stepping and palette fade of the event check.
#include "engine/wait_modes.h"
#include "graphics/animation.h"
#include "graphics/gauge_panel.h"
#include "graphics/gradual_effects.h"
#include "graphics/palette.h"
#include "engine/subsystem_entries.h"

namespace qelta {
namespace {

constexpr WaitModeInfo kWaitModes[] = {
    {.mode = kModeTransitionFirst, .name = "gradual fill", .step = FillEffectStep},
    {.mode = kModeTransitionSecond, .name = "gradual copy", .step = CopyEffectStep},
};

constexpr BackgroundService kServices[] = {
    {.order = 20, .name = "gauge panel", .run = GaugeTick},
    {.order = 30, .name = "animation", .run = AnimationTick},
    {.order = 40, .name = "palette fade", .run = FadeStep},
};

constexpr SubsystemEntries kEntries = {.name = "graphics", .wait_modes = kWaitModes, .services = kServices};

}  // namespace

const SubsystemEntries& GraphicsEntries() { return kEntries; }

}  // namespace qelta
