#include "host/idle_check.h"

#include "host/scheduler.h"

namespace qelta {
namespace {

bool WaitEndsOnlyByInput(const Engine& e, int32_t mode) {
  switch (mode) {
    case kModeClickWait: return e.text.message.skip_waits != 1;
    case kModeMesLibWait:
    case kModeSelect: return true;
    case kModeReleaseAfterDialog:
    case kModeRelease: return WatchedKeyDown(e);
    default: return false;
  }
}

}  // namespace

bool OnlyInputCanMoveOn(const Engine& e) {
  if (!WaitEndsOnlyByInput(e, CurrentWaitMode(e))) return false;
  return e.script.calls.timer_hook.mode == HookMode::Off;
}

std::string AwaitedInput(const Engine& e) {
  const int32_t mode = CurrentWaitMode(e);
  const char* what = "input";
  switch (mode) {
    case kModeClickWait: what = "a click"; break;
    case kModeMesLibWait: what = "input"; break;
    case kModeSelect: what = "a choice"; break;
    case kModeReleaseAfterDialog:
    case kModeRelease: what = "held keys and buttons to be released"; break;
    default: break;
  }
  return std::string(what) + " (wait mode " + std::to_string(mode) + ")";
}

}  // namespace qelta
