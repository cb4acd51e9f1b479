// The stack of wait modes: a handler whose work lasts enters a mode and ends the run slice;
// later ticks run the mode's step until it ends the mode and the script resumes.
#pragma once

#include <cstdint>

#include "engine/engine.h"

namespace qelta {

// The wait modes. Each is owned by the subsystem whose activity it waits for, which lists its
// step in its own entries (engine/subsystem_tables.h).
enum WaitModeId : int32_t {
  kModeRun = 0,
  kModeModal = 1,
  kModeTransitionFirst = 2,
  kModeTransitionSecond = 3,
  kModeTimedWait = 4,
  kModeTyping = 5,
  kModeClickWait = 6,
  kModeMesLibWait = 7,
  kModeMesLibVideo = 8,
  kModeSelect = 9,
  kModeWaitUntil = 10,
  kModeCdPlay = 11,
  kModeCopyMeter = 12,
  kModeReleaseAfterDialog = 13,
  kModeRelease = 14,
  kModeVideo = 15,
  kModeSecondVideoClick = 16,
  kModeSecondVideo = 17,
  kModeArchiveCopy = 18,
};

constexpr uint32_t kTickMs = 55;
constexpr uint32_t kSliceMs = 55;

// Push a mode and make it current; returns the new top index. Nesting deeper than 16 levels
// raises ScriptFault.
int EnterWaitMode(Engine& e, int32_t mode);
// Push a mode below one that the caller enters at once.
void PlaceWaitMode(Engine& e, int32_t mode);
void EndWaitMode(Engine& e);
// Ends the n topmost modes; n is cut to the modes there are, and n <= 0 ends none.
void EndWaitModes(Engine& e, int64_t n);
void ResetWaitModes(Engine& e);
inline int32_t CurrentWaitMode(const Engine& e) { return e.scheduler.waits.Current(); }

// The entry of a mode, or null when no subsystem provides it.
inline const WaitModeInfo* WaitModeEntry(const Engine& e, int32_t mode) {
  return mode >= 0 && mode < kWaitModeSlots ? e.tables.modes[static_cast<size_t>(mode)] : nullptr;
}

// Input that a wait steers by (the choice selection of mode 9). Where the input carries a
// code, the selection input register has been set already.
enum class WaitInputKind {
  Tab,                    // Tab: the tab action
  Confirm,                // Enter or Space
  Up, Down, Left, Right,  // arrows and numeric pad 8, 2, 4, 6
  Cancel,                 // numeric pad 0
  Key,                    // any other key (code)
  KeyRelease,             // Enter or Space released (code)
  Press,                  // primary button down on (window, x, y), not taken by a click region
  Release,                // primary button up on (window, x, y), not taken by a click region
  ButtonAction,           // secondary or middle button up (code 2 or 4)
  Pointer,                // the pointer moved to (window, x, y) outside every click region
};

struct WaitInput {
  WaitInputKind kind = WaitInputKind::Key;
  int code = 0;
  int window = 0, x = 0, y = 0;
};

// Hands the input to the current wait, when it steers by input.
void DeliverWaitInput(Engine& e, const WaitInput& input);
// True when the current wait claims the key for itself.
bool WaitTakesKey(Engine& e, int virtual_key);
// Runs the engine's own command of Shift + the key; false when no subsystem has one.
bool RunShortcut(Engine& e, int virtual_key);
// Runs the engine's own answer to a menu command; false when no subsystem has one.
bool RunEngineCommand(Engine& e, int32_t command);

}  // namespace qelta
