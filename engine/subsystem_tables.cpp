/*
 * Joins the static entry lists of the subsystems into one set of tables. The tables keep pointers
 * to the entries, not copies, so the lists must outlive them. Subsystems are taken in the order
 * given; activation hooks keep that order, while services are sorted at the end. A clash ends the
 * process through Conflict.
 */
#include "engine/subsystem_tables.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace qelta {
namespace {

[[noreturn]] void Conflict(const char* what, int number, const char* first, const char* second) {
  std::fprintf(stderr, "qelta: %s %d is listed by both %s and %s\n", what, number, first, second);
  std::abort();
}

}  // namespace

void FillSubsystemTables(SubsystemTables& tables, std::span<const SubsystemEntries* const> subsystems) {
  tables = SubsystemTables{};
  std::array<const char*, kWaitModeSlots> mode_owner{};
  for (const SubsystemEntries* s : subsystems) {
    for (const WaitModeInfo& m : s->wait_modes) {
      // Checked before the number serves as an index; only one subsystem is involved, so its name
      // is passed twice.
      if (m.mode < 0 || m.mode >= kWaitModeSlots) Conflict("wait mode out of range:", m.mode, s->name, s->name);
      if (tables.modes[m.mode]) Conflict("wait mode", m.mode, mode_owner[m.mode], s->name);
      tables.modes[m.mode] = &m;
      mode_owner[m.mode] = s->name;
    }
    for (const BackgroundService& service : s->services) tables.services.push_back(&service);
    for (const ShortcutInfo& key : s->shortcuts) {
      // The table already holds this subsystem's earlier keys, so a repeat within one list aborts
      // too.
      for (const ShortcutInfo* other : tables.shortcuts) {
        if (other->virtual_key == key.virtual_key) Conflict("shortcut key", key.virtual_key, "one subsystem", s->name);
      }
      tables.shortcuts.push_back(&key);
    }
    for (const CommandInfo& command : s->commands) {
      for (const CommandInfo* other : tables.commands) {
        if (other->command == command.command) Conflict("menu command", command.command, "one subsystem", s->name);
      }
      tables.commands.push_back(&command);
    }
    if (s->activated) tables.activated.push_back(s->activated);
    if (s->deactivated) tables.deactivated.push_back(s->deactivated);
  }
  // Stable, so services with equal order run in the order they were listed.
  std::stable_sort(tables.services.begin(), tables.services.end(),
                   [](const BackgroundService* a, const BackgroundService* b) { return a->order < b->order; });
}

}  // namespace qelta
