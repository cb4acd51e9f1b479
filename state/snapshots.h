// The 255 snapshot slots: in-memory copies of the game state that the game returns to (an
// earlier choice) or writes to files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/engine.h"

namespace qelta {

// The image a slot holds, or null with a note naming `what` when the slot is empty or no slot
// (0-254).
const std::vector<uint8_t>* SnapshotImage(Engine& e, int64_t slot, const std::string& what);

}  // namespace qelta
