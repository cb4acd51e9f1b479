// The script's random generator: the C library's classic linear congruential generator.
#pragma once

#include <cstdint>

#include "engine/engine.h"
#include "script/script_state.h"

namespace qelta {

// The state at program start: 1, or the seed of the command line (--seed N), so that a run
// can be repeated.
void SeedRandomAtStart(Engine& e);
// The next value, 0-32767.
int32_t NextRandom(Engine& e);

}  // namespace qelta
