// What the sound subsystem adds to the scheduler: the volume fades of the event check, and the
// volumes put back and taken up again when the game window loses and regains the focus.
#include "engine/subsystem_entries.h"
#include "engine/wait_modes.h"
#include "sound/volumes.h"

namespace qelta {
namespace {

constexpr BackgroundService kServices[] = {
    {.order = 10, .name = "volume fades", .run = StepFades},
};

constexpr SubsystemEntries kEntries = {
    .name = "sound",
    .services = kServices,
    .activated = VolumesActivated,
    .deactivated = VolumesDeactivated,
};

}  // namespace

const SubsystemEntries& SoundEntries() { return kEntries; }

}  // namespace qelta
