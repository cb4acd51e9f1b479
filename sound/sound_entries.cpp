// What the sound subsystem adds to the scheduler.
#include "engine/subsystem_entries.h"
#include "engine/wait_modes.h"

namespace qelta {
namespace {

constexpr SubsystemEntries kEntries = {.name = "sound"};

}  // namespace

const SubsystemEntries& SoundEntries() { return kEntries; }

}  // namespace qelta
