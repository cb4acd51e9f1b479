#pragma once

#include <SDL.h>

namespace qelta {

// The Windows virtual-key code of an SDL key, 0 when scripts cannot see it.
int VirtualKeyFromSdl(SDL_Keycode key);
// The scan code that stands for a virtual-key code, SDL_SCANCODE_UNKNOWN when none does.
SDL_Scancode ScancodeFromVirtualKey(int virtual_key);

}  // namespace qelta
