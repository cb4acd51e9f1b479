/*
 * Keeps the stack of wait modes and passes input to the entry of the current one. Slot 0 is the
 * floor and holds mode 0, so top is 0 when no wait is pending and the first push lands in slot 1.
 * Shortcuts and menu commands are looked up in the joined tables without regard to the current
 * mode.
 */
#include "engine/wait_modes.h"

#include <string>

#include "engine/script_fault.h"

namespace qelta {

int EnterWaitMode(Engine& e, int32_t mode) {
  WaitStack& w = e.scheduler.waits;
  // Tested before top moves, so a fault leaves the stack as it was.
  if (w.top + 1 >= kWaitStackSize) {
    ThrowScriptFault("wait modes nested deeper than " + std::to_string(kWaitStackSize) + " levels");
  }
  w.modes[++w.top] = mode;
  return w.top;
}

void PlaceWaitMode(Engine& e, int32_t mode) {
  // The caller enters another mode at once; the placed mode is current only in between.
  EnterWaitMode(e, mode);
}

void EndWaitMode(Engine& e) { EndWaitModes(e, 1); }

void EndWaitModes(Engine& e, int64_t n) {
  WaitStack& w = e.scheduler.waits;
  // Compared in 64 bits before the cast, so a huge n cannot wrap: with top 3, n = 2 leaves 1 and n
  // = 5 leaves 0.
  if (n > 0) w.top = n >= w.top ? 0 : w.top - static_cast<int>(n);
  w.modes[0] = 0;
}

void ResetWaitModes(Engine& e) {
  WaitStack& w = e.scheduler.waits;
  w.top = 0;
  w.modes[0] = 0;
}

void DeliverWaitInput(Engine& e, const WaitInput& input) {
  const WaitModeInfo* mode = WaitModeEntry(e, CurrentWaitMode(e));
  if (mode && mode->input) mode->input(e, input);
}

bool WaitTakesKey(Engine& e, int virtual_key) {
  const WaitModeInfo* mode = WaitModeEntry(e, CurrentWaitMode(e));
  return mode && mode->takes_key && mode->takes_key(e, virtual_key);
}

bool RunShortcut(Engine& e, int virtual_key) {
  for (const ShortcutInfo* s : e.tables.shortcuts) {
    if (s->virtual_key == virtual_key) {
      s->run(e, virtual_key);
      return true;
    }
  }
  return false;
}

bool RunEngineCommand(Engine& e, int32_t command) {
  for (const CommandInfo* c : e.tables.commands) {
    // The first match ends the search; FillSubsystemTables lets no command in twice.
    if (c->command == command) {
      c->run(e);
      return true;
    }
  }
  return false;
}

void BusyWaitUntil(Engine& e, uint32_t target_ms) {
  NowMs(e);  // charge the instructions executed so far
  e.platform.clock->BusyWaitUntil(target_ms);
  e.scheduler.slice_budget = 1;  // the clock moved: look at it after this instruction
}

}  // namespace qelta
