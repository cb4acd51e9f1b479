/*
 * Joins the subsystems' entries into one list; its static storage keeps the returned span valid.
 */
#include "host/subsystems.h"

namespace qelta {

std::span<const SubsystemEntries* const> EngineSubsystems() {
  static const SubsystemEntries* const all[] = {
      &HostEntries(),
      &GraphicsEntries(),
      &TextEntries(),
      &SoundEntries(),
      &ArchiveEntries(),
  };
  return all;
}

}  // namespace qelta
