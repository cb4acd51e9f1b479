/*
 * Puts a path and a short script into the launch options; the bytes B8 0B 00 00 are 3000,
 * little-endian.
 */
#include "app/builtin_game.h"

namespace qelta {

void UseBuiltinGame(LaunchOptions* options) {
  options->game_path = "/nonexistent/qelta-builtin/QELTA.EXE";
  options->builtin_script = {
      8, 0, 10, 0, 0x01, 0xB8, 0x0B, 0x00, 0x00, 0x00,  // _wait 3000
      0, 0, 4, 0,                                       // _end
  };
}

}  // namespace qelta
