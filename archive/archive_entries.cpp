// What the file layer adds to the scheduler: the chunked copies with their meter (wait modes 12
// and 18), one chunk a tick after the event check.
#include "archive/copy_meter.h"
#include "engine/subsystem_entries.h"
#include "engine/wait_modes.h"

namespace qelta {
namespace {

constexpr WaitModeInfo kWaitModes[] = {
    {.mode = kModeCopyMeter, .name = "file copy", .step = CopyMeterStep},
    {.mode = kModeArchiveCopy, .name = "archive file copy", .step = CopyMeterStep},
};

constexpr SubsystemEntries kEntries = {.name = "archive", .wait_modes = kWaitModes};

}  // namespace

const SubsystemEntries& ArchiveEntries() { return kEntries; }

}  // namespace qelta
