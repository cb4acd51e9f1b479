// `UseMmx`: the switch between the eight-pixel and the one-pixel path of the keyed 8-bit
// copy. Both paths give the same pixels; scripts read and set the switch as a runtime setting.
#pragma once

#include <cstdint>

#include "engine/engine.h"
#include "graphics/graphics_state.h"

namespace qelta {

// Start-up: on when the host has vector instructions, which every host we build for has.
void DetectMmx(Engine& e);

// The setting as scripts see it: reading gives the flag, writing stores the value.
inline int32_t& UseMmx(Engine& e) { return e.graphics.use_mmx; }

}  // namespace qelta
