// The live game state (registers and the main script's name) as a `GameStateImage`, the
// snapshot slots, and the restart that follows every load.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "engine/engine.h"
#include "state/game_state_image.h"

namespace qelta {

// N, the saved high registers: configuration line 4, within the registers there are.
GameStateLayout LiveLayout(const Engine& e);

// The three pieces of the live state, as they lie in memory: registers 0-999, the high
// registers, the name buffer (with the running main script's name written into it).
struct LivePieces {
  std::span<const uint8_t> low, high, name;
};
LivePieces LiveStatePieces(Engine& e);
std::vector<uint8_t> BuildLiveImage(Engine& e);
// Copies an image (or as much of one as there is) into the live state; the name buffer's last
// byte is made a NUL, so that the name always ends inside it.
void RestoreLiveImage(Engine& e, std::span<const uint8_t> image);

// The runtime reset of start-up, then the main script whose name the state holds, loaded anew
// and started at its first instruction. 0, or -1 when the script could not be loaded (after
// its message; the engine is stopped).
int RestartSavedScript(Engine& e);

// Empties every snapshot slot (the runtime reset, the shutdown).
void ClearSnapshots(Engine& e);

}  // namespace qelta
