// Waits, time, continuous run and the release wait (ops 8, 50, 83, 84, 85, 142, 143, 214).
#include "host/scheduler.h"
#include "script/opcode_families.h"
#include "script/operands.h"
#include "script/registers.h"

namespace qelta {
namespace {

SchedulerState& Sched(Engine& e) { return e.host.scheduler; }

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

}  // namespace

std::span<const OpcodeInfo> SchedulerOps() { return kOps; }

}  // namespace qelta
