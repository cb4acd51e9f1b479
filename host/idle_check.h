// Whether a waiting script can move on without the player's input.
#pragma once

#include <string>

#include "engine/engine.h"

namespace qelta {

// True when only input can end the current wait and no timer event is set, whose handler could
// move the script on meanwhile. The wait modes say whether only input ends them; two of them
// depend on the moment: the skip-waits flag ends a click wait at the next tick, and a release
// wait ends by itself unless a key or button it watches is held. Anything else that ends a
// wait by itself (a sound or a movie that plays) makes it false as it arrives.
bool OnlyInputCanMoveOn(const Engine& e);

// What the current wait waits for, for a message: "a click (wait mode 6)".
std::string AwaitedInput(const Engine& e);

}  // namespace qelta
