// SDL keys as the virtual-key codes scripts test.
#if QELTA_HAVE_SDL
#include "platform/sdl/sdl_keys.h"

#include <gtest/gtest.h>

namespace qelta::test {
namespace {

struct KeyCase {
  SDL_Scancode scancode;
  SDL_Keycode key;
  bool num_lock;
  int vk;
};

TEST(SdlKeys, KeysScriptsTest) {
  const KeyCase cases[] = {
      {SDL_SCANCODE_RETURN, SDLK_RETURN, false, 0x0D},
      {SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, false, 0x0D},
      {SDL_SCANCODE_SPACE, SDLK_SPACE, false, 0x20},
      {SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, false, 0x1B},
      {SDL_SCANCODE_TAB, SDLK_TAB, false, 0x09},
      {SDL_SCANCODE_LCTRL, SDLK_LCTRL, false, 0x11},
      {SDL_SCANCODE_RSHIFT, SDLK_RSHIFT, false, 0x10},
      {SDL_SCANCODE_UP, SDLK_UP, false, 0x26},
      {SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN, false, 0x22},
      {SDL_SCANCODE_F1, SDLK_F1, false, 0x70},
      {SDL_SCANCODE_F12, SDLK_F12, false, 0x7B},
      {SDL_SCANCODE_F16, SDLK_F16, false, 0x7F},
      {SDL_SCANCODE_0, SDLK_0, false, '0'},
      {SDL_SCANCODE_9, SDLK_9, false, '9'},
      // Letters follow the layout: the key in the A position of a French keyboard types Q.
      {SDL_SCANCODE_A, SDLK_a, false, 'A'},
      {SDL_SCANCODE_A, SDLK_q, false, 'Q'},
      {SDL_SCANCODE_SEMICOLON, SDLK_m, false, 'M'},
      // Digits go by position, whatever the key types.
      {SDL_SCANCODE_1, SDLK_AMPERSAND, false, '1'},
      // The numeric pad with and without Num Lock.
      {SDL_SCANCODE_KP_0, SDLK_KP_0, true, 0x60},
      {SDL_SCANCODE_KP_2, SDLK_KP_2, true, 0x62},
      {SDL_SCANCODE_KP_8, SDLK_KP_8, true, 0x68},
      {SDL_SCANCODE_KP_0, SDLK_KP_0, false, 0x2D},
      {SDL_SCANCODE_KP_2, SDLK_KP_2, false, 0x28},
      {SDL_SCANCODE_KP_4, SDLK_KP_4, false, 0x25},
      {SDL_SCANCODE_KP_MULTIPLY, SDLK_KP_MULTIPLY, false, 0x6A},
      {SDL_SCANCODE_COMMA, SDLK_COMMA, false, 0xBC},
      {SDL_SCANCODE_UNKNOWN, SDLK_UNKNOWN, false, 0},
  };
  for (const KeyCase& c : cases) {
    EXPECT_EQ(VirtualKeyFromSdl(c.scancode, c.key, c.num_lock), c.vk) << "scan code " << c.scancode;
  }
  EXPECT_EQ(SidedVirtualKey(SDL_SCANCODE_LSHIFT), 0xA0);
  EXPECT_EQ(SidedVirtualKey(SDL_SCANCODE_RCTRL), 0xA3);
  EXPECT_EQ(SidedVirtualKey(SDL_SCANCODE_A), 0);
}

}  // namespace
}  // namespace qelta::test
#endif
