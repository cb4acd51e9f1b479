// Whether a waiting script can move on without the player's input.
#pragma once

#include <string>

#include "host/engine.h"

namespace qelta {

// True when only input can end the current wait: a click wait (unless the skip-waits flag ends
// it at the next tick), the mes lib's input wait, a choice, or a release wait while a key or
// button it watches is held; and no timer event is set, whose handler could move the script on
// meanwhile. Anything else that ends a wait by itself (a sound or a movie that plays) makes it
// false as it arrives.
bool OnlyInputCanMoveOn(const Engine& e);

// What the current wait waits for, for a message: "a click (wait mode 6)".
std::string AwaitedInput(const Engine& e);

}  // namespace qelta
