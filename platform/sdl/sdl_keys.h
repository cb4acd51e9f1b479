// SDL keys as the Windows virtual-key codes that scripts test.
#pragma once

#include <SDL_keycode.h>
#include <SDL_scancode.h>

namespace qelta {

// The virtual-key code of a key, 0 when scripts cannot see it. Letters follow the keyboard
// layout (the key's keycode); every other key goes by its position (the scan code). The numeric
// pad gives the NUMPAD codes while Num Lock is on, and the keys printed beside its digits
// (Insert, End, Down, ...) while it is off.
int VirtualKeyFromSdl(SDL_Scancode scancode, SDL_Keycode key, bool num_lock);
// The left or right variant of Shift, Control and Alt (0xA0-0xA5), which the key state can
// be asked for as well; 0 for any other key.
int SidedVirtualKey(SDL_Scancode scancode);

}  // namespace qelta
