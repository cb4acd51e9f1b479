// The engine's subsystems joined: their entries, in the order their hooks run.
#pragma once

#include <span>

#include "engine/subsystem_entries.h"

namespace qelta {

std::span<const SubsystemEntries* const> EngineSubsystems();

}  // namespace qelta
