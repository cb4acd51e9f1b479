// State of the saved-state subsystem: the registry store, the snapshot slots and the script
// name buffer of the game state.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "state/registry_store.h"

namespace qelta {

constexpr int kSnapshotSlotCount = 255;
constexpr size_t kScriptNameBufferBytes = 260;

struct SavedState {
  std::unique_ptr<RegistryStore> registry;
  // Each empty, or holding one game-state image.
  std::array<std::vector<uint8_t>, kSnapshotSlotCount> snapshots;
  // The buffer the main script's name is kept in: a saved game holds it whole, the bytes
  // behind the name's NUL as they were (a shorter name written over a longer one leaves the
  // longer one's tail), so that a save loaded and saved again gives the same bytes.
  std::array<uint8_t, kScriptNameBufferBytes> script_name{};
};

}  // namespace qelta
