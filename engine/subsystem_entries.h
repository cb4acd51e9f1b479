// The subsystems that make up the engine, each with its entries (engine/subsystem_tables.h)
// in a file of its own. A new subsystem adds its function here and one line to
// host/subsystems.cpp; a new wait mode or service of an existing one touches only that
// subsystem's entries file.
#pragma once

#include <span>

#include "engine/subsystem_tables.h"

namespace qelta {

const SubsystemEntries& HostEntries();      // host/scheduler_ops.cpp
const SubsystemEntries& GraphicsEntries();  // graphics/graphics_entries.cpp
const SubsystemEntries& TextEntries();      // text/text_entries.cpp
const SubsystemEntries& SoundEntries();     // sound/sound_entries.cpp
const SubsystemEntries& ArchiveEntries();   // archive/archive_entries.cpp

}  // namespace qelta
