// What the subsystems add to the scheduler and to the input routing: their wait modes, the
// background services of the event check and the engine's own shortcut keys. Each subsystem
// lists its entries in a file of its own (a `SubsystemEntries`); start-up joins the lists of
// every subsystem into the engine's tables, and the scheduler dispatches through them.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace qelta {

struct Engine;
struct WaitInput;

// One wait mode, as the subsystem that owns it lists it.
struct WaitModeInfo {
  int32_t mode = 0;
  const char* name = "";
  // The event check (the timer event, then the background services) runs on each tick before
  // the step; only the modal waits go without it.
  bool event_check = true;
  // Runs on each tick before the event check.
  void (*before_events)(Engine&) = nullptr;
  // The mode's own work on each tick after the event check; it ends the mode when it is done.
  // Null for a wait that only input ends.
  void (*step)(Engine&) = nullptr;
  // Nothing but input ends the wait (with no input left, nothing else would move the run on).
  bool ends_by_input_only = false;
  // The input routed to the wait while it is current (the choice selection steers by it).
  void (*input)(Engine&, const WaitInput&) = nullptr;
  // True when the wait claims a key that would otherwise be a shortcut (Shift+D, F, P, R, W).
  bool (*takes_key)(Engine&, int virtual_key) = nullptr;
};

// A service of the event check, run on every tick the event check runs.
struct BackgroundService {
  // Services run in ascending order: volume fades 10, the extension gauge 20, animation
  // stepping 30, palette fade 40.
  int order = 0;
  const char* name = "";
  void (*run)(Engine&) = nullptr;
};

// A key that, held with Shift, runs a command of the engine's own (the debug monitors).
struct ShortcutInfo {
  int virtual_key = 0;
  void (*run)(Engine&, int virtual_key) = nullptr;
};

// A menu command that the engine answers itself instead of the script's menu event (65535:
// the version dialog).
struct CommandInfo {
  int32_t command = 0;
  void (*run)(Engine&) = nullptr;
};

// Everything one subsystem adds; the spans point at static tables of the subsystem.
struct SubsystemEntries {
  const char* name = "";
  std::span<const WaitModeInfo> wait_modes;
  std::span<const BackgroundService> services;
  std::span<const ShortcutInfo> shortcuts;
  std::span<const CommandInfo> commands;
  // The main window became the active one again, or another program's window took over. The
  // hooks run in the order of the subsystems; one that fails reports it and stops the engine,
  // and the hooks after it do not run.
  void (*activated)(Engine&) = nullptr;
  void (*deactivated)(Engine&) = nullptr;
};

constexpr int kWaitModeSlots = 32;

// The joined tables of a running engine.
struct SubsystemTables {
  std::array<const WaitModeInfo*, kWaitModeSlots> modes{};  // by mode number; null: none
  std::vector<const BackgroundService*> services;            // in running order
  std::vector<const ShortcutInfo*> shortcuts;
  std::vector<const CommandInfo*> commands;
  std::vector<void (*)(Engine&)> activated, deactivated;
};

// Joins the subsystems' lists. A mode, shortcut or command listed twice is a programming error and
// aborts with a message naming both subsystems.
void FillSubsystemTables(SubsystemTables& tables, std::span<const SubsystemEntries* const> subsystems);

}  // namespace qelta
