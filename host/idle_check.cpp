/*
 * Tells a wait that only the player can end from one that may end by itself, and words the awaited
 * input for a message, both from the current wait mode.
 */
#include "host/idle_check.h"

#include "engine/wait_modes.h"
#include "host/scheduler.h"
#include "text/text_state.h"

namespace qelta {
namespace {

// The cases come before the table lookup because their answer depends on live state; a mode
// without a table entry counts as able to end by itself.
bool WaitEndsOnlyByInput(const Engine& e, int32_t mode) {
  switch (mode) {
    case kModeClickWait: return e.text.message.skip_waits != 1;
    case kModeReleaseAfterDialog:
    case kModeRelease: return WatchedKeyDown(e);
    default: break;
  }
  const WaitModeInfo* info = WaitModeEntry(e, mode);
  return info && info->ends_by_input_only;
}

}  // namespace

bool OnlyInputCanMoveOn(const Engine& e) {
  if (!WaitEndsOnlyByInput(e, CurrentWaitMode(e))) return false;
  return e.script.calls.timer_hook.mode == HookMode::Off;
}

std::string AwaitedInput(const Engine& e) {
  const int32_t mode = CurrentWaitMode(e);
  std::string what = "input";
  switch (mode) {
    case kModeClickWait: what = "a click"; break;
    case kModeSelect: what = "a choice"; break;
    case kModeReleaseAfterDialog:
    case kModeRelease: what = "held keys and buttons to be released"; break;
    default:
      // Without a table entry the text stays "input (wait mode N)".
      if (const WaitModeInfo* info = WaitModeEntry(e, mode)) what = std::string("input (") + info->name + ")";
      break;
  }
  return what + " (wait mode " + std::to_string(mode) + ")";
}

}  // namespace qelta
