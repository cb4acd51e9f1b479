// What the sound subsystem adds to the scheduler: the CD wait (mode 11), the volume fades of
// the event check, and the volumes put back and taken up again when the game window loses and
// regains the focus.
#include "engine/subsystem_entries.h"
#include "engine/wait_modes.h"
#include "sound/cd_audio.h"
#include "sound/volumes.h"

namespace qelta {
namespace {

constexpr WaitModeInfo kWaitModes[] = {
    {.mode = kModeCdPlay, .name = "CD play", .step = CdWaitStep},
};

constexpr BackgroundService kServices[] = {
    {.order = 10, .name = "volume fades", .run = StepFades},
};

constexpr SubsystemEntries kEntries = {
    .name = "sound",
    .wait_modes = kWaitModes,
    .services = kServices,
    .activated = VolumesActivated,
    .deactivated = VolumesDeactivated,
};

}  // namespace

const SubsystemEntries& SoundEntries() { return kEntries; }

}  // namespace qelta
