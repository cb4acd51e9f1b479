#pragma once

#include "engine/launch_options.h"

namespace qelta {

// A small script built into qelta for when no game is given and the demo game is not there:
// it shows the black game screen and ends after three seconds or on Enter, Space or Escape.
void UseBuiltinGame(LaunchOptions* options);

}  // namespace qelta
