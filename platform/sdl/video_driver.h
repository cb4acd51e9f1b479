// Whether the video driver SDL chose can show a window to anyone. Without a display SDL falls
// back to drivers that draw nowhere ("offscreen", "dummy"): a game would run unseen and wait
// for input that never comes. Those count as a display only when asked for by name.
#pragma once

#include <string_view>

namespace qelta {

// True when `driver` (SDL's current video driver) shows nothing and `requested` (the value of
// SDL_VIDEODRIVER, possibly a comma-separated list; null or empty when unset) did not name it.
bool VideoDriverShowsNothing(std::string_view driver, const char* requested);

}  // namespace qelta
