// Waits, time, continuous run and the release wait (ops 8, 50, 83, 84, 85, 142, 143, 214), and
// the host's own wait modes: the modal wait, the timed waits and the release waits.
#include "host/scheduler.h"
#include "engine/subsystem_entries.h"
#include "input/input_state.h"
#include "script/opcode_families.h"
#include "script/operands.h"
#include "script/registers.h"

namespace qelta {
namespace {

SchedulerState& Sched(Engine& e) { return e.scheduler; }

int Wait(Engine& e) {
  SkipHeader(e);
  const uint32_t ms = static_cast<uint32_t>(ValueOperand(e));
  if (ms == 0) return 0;
  Sched(e).wait_end = NowMs(e) + ms;
  EnterWaitMode(e, kModeTimedWait);
  return 1;
}

int WaitUntil(Engine& e) {
  SkipHeader(e);
  const uint32_t target = static_cast<uint32_t>(ValueOperand(e));
  if (static_cast<int32_t>(target - NowMs(e)) > 1000) {
    Sched(e).wait_until_target = target;
    EnterWaitMode(e, kModeWaitUntil);
    return 1;
  }
  BusyWaitUntil(e, target);
  return 0;
}

int BusyWaitUntilOp(Engine& e) {
  SkipHeader(e);
  BusyWaitUntil(e, static_cast<uint32_t>(ValueOperand(e)));
  return 0;
}

int GetTime(Engine& e) {
  SkipHeader(e);
  const int32_t r = RegisterOperand(e);
  Reg(e, r) = static_cast<int32_t>(NowMs(e));
  return 0;
}

int GetLocalTime(Engine& e) {
  SkipHeader(e);
  int32_t regs[8];
  for (int32_t& r : regs) r = RegisterOperand(e);
  const LocalTime t = e.platform.clock->LocalNow();
  const int values[8] = {t.year, t.month, t.day_of_week, t.day, t.hour, t.minute, t.second, t.milliseconds};
  for (int i = 0; i < 8; ++i) Reg(e, regs[i]) = values[i];
  return 0;
}

int ContinuousRunOff(Engine& e) {
  SkipHeader(e);
  Sched(e).continuous_run = 0;
  return 0;
}

int ContinuousRunOn(Engine& e) {
  SkipHeader(e);
  Sched(e).continuous_run = 1;
  return 0;
}

int WaitRelease(Engine& e) {
  SkipHeader(e);
  const int32_t flags = OperandsRemain(e) ? ValueOperand(e) : 3;
  if (flags & 2) e.platform.events->DrainInput();
  if (flags & 1) {
    Sched(e).release_history = 0;
    EnterWaitMode(e, kModeRelease);
  }
  return 1;
}

constexpr OpcodeInfo kOps[] = {
    {8, -1, "_wait", "V", Wait},
    {50, -1, "_get_local_time", "RRRRRRRR", GetLocalTime},
    {83, -1, "_get_time", "R", GetTime},
    {84, -1, "_wait_until", "V", WaitUntil},
    {85, -1, "_busy_wait_until", "V", BusyWaitUntilOp},
    {142, -1, "_continuous_run_off", "", ContinuousRunOff},
    {143, -1, "_continuous_run_on", "", ContinuousRunOn},
    {214, -1, "_wait_release", "[V]", WaitRelease},
};

// Modes 13 and 14: the wait ends on the tick after one on which no watched key or button was
// down.
void ReleaseWait(Engine& e) {
  SchedulerState& s = Sched(e);
  if (s.release_history & 1) {
    EndWaitMode(e);
    return;
  }
  s.release_history <<= 1;
  if (!WatchedKeyDown(e)) s.release_history |= 1;
}

void TimedWaitStep(Engine& e) {
  if (!TimeBefore(NowMs(e), Sched(e).wait_end)) EndWaitMode(e);
}

// Mode 10 waits tick by tick until the target is at most a second away, then busy-waits the
// rest and runs the script in the same tick.
void WaitUntilStep(Engine& e) {
  const uint32_t target = Sched(e).wait_until_target;
  if (static_cast<int32_t>(target - NowMs(e)) > 1000) return;
  BusyWaitUntil(e, target);
  EndWaitMode(e);
  if (CurrentWaitMode(e) == kModeRun) RunScriptMode(e);
}

constexpr WaitModeInfo kWaitModes[] = {
    {.mode = kModeModal, .name = "modal", .event_check = false},
    {.mode = kModeTimedWait, .name = "timed wait", .step = TimedWaitStep},
    {.mode = kModeWaitUntil, .name = "wait until", .step = WaitUntilStep},
    {.mode = kModeReleaseAfterDialog, .name = "release after a dialog", .event_check = false, .step = ReleaseWait},
    {.mode = kModeRelease, .name = "release", .step = ReleaseWait},
};

constexpr SubsystemEntries kEntries = {.name = "host", .wait_modes = kWaitModes};

}  // namespace

std::span<const OpcodeInfo> SchedulerOps() { return kOps; }

bool WatchedKeyDown(const Engine& e) {
  EventSource& input = *e.platform.events;
  constexpr int kWatchedKeys[] = {0x0D /*Enter*/, 0x20 /*Space*/, 0x1B /*Escape*/,
                                  0x11 /*Control*/, 0x60 /*numeric pad 0*/, 0x04 /*middle*/};
  bool any_down = input.IsKeyDown(e.input.primary_button) || input.IsKeyDown(e.input.secondary_button);
  for (int key : kWatchedKeys) any_down = any_down || input.IsKeyDown(key);
  return any_down;
}

const SubsystemEntries& HostEntries() { return kEntries; }

}  // namespace qelta
