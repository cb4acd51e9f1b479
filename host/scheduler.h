// The scheduler: one tick per 55 ms timer message, the run slice, the wait-mode stack and the
// event check.
#pragma once

#include <cstdint>

#include "host/engine.h"

namespace qelta {

// Wait modes.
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
void EndWaitModes(Engine& e, int n);
void ResetWaitModes(Engine& e);
inline int32_t CurrentWaitMode(const Engine& e) { return e.host.scheduler.waits.Current(); }

// One timer message.
void Tick(Engine& e);
// 1 = go on; 0 = the engine was stopped.
int EventCheck(Engine& e);
// -1 engine stopped, 1 a handler ended the slice, 0 the slice's time is over.
int RunSlice(Engine& e);

// The key and button checks of the release wait (modes 13 and 14).
void ReleaseWait(Engine& e);
// True while one of the keys and buttons that the release wait watches is down.
bool WatchedKeyDown(const Engine& e);

// Busy-wait until the target time; the run slice looks at the clock again afterwards.
void BusyWaitUntil(Engine& e, uint32_t target_ms);

// True when a is before b on the wrapping millisecond counter.
inline bool TimeBefore(uint32_t a, uint32_t b) { return static_cast<int32_t>(a - b) < 0; }

}  // namespace qelta
