#include "host/scheduler.h"

#include <string>

#include "engine/error.h"
#include "script/event_hooks.h"
#include "script/script_state.h"
#include "script/decoded_instructions.h"
#include "script/opcode_catalogue.h"
#include "engine/script_fault.h"

namespace qelta {
namespace {

SchedulerState& Sched(Engine& e) { return e.scheduler; }

uint16_t ReadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// The name of the instruction being executed: the member's name under a dispatcher.
std::string InstructionName(const Engine& e) {
  const auto& s = e.scheduler;
  std::string name;
  if (const DispatcherInfo* d = FindDispatcher(s.current_opcode); d && e.script.image) {
    const uint32_t at = e.script.instruction_start + 4;
    const size_t need = d->kind == MemberKind::Word ? 4 : 1;
    if (at <= e.script.image.size() && e.script.image.size() - at >= need && s.current_length >= 4 + need) {
      const uint8_t* p = e.script.image.data() + at;
      const int32_t member = d->kind == MemberKind::Word
                                 ? static_cast<int32_t>(p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24)
                                 : p[0];
      const OpcodeInfo* info = FindMember(s.current_opcode, member);
      name = info ? std::string(info->name) : std::string(d->name) + "." + std::to_string(member);
      return name + " op " + std::to_string(s.current_opcode);
    }
  }
  if (const OpcodeInfo* info = FindOpcode(s.current_opcode)) name = std::string(info->name) + " ";
  return name + "op " + std::to_string(s.current_opcode);
}

// Reports a malformed script with the instruction, its position and the script, and stops.
int ReportScriptFault(Engine& e, const ScriptFault& fault) {
  std::string text = "script error: ";
  text += fault.what();
  // A length of 0 means the fault came before an instruction could be read.
  text += e.scheduler.current_length == 0 ? std::string(" (at offset ") : " (instruction " + InstructionName(e) + " at offset ";
  text += std::to_string(e.script.instruction_start);
  if (e.script.image) text += " of " + e.script.image->name;
  text += ")";
  ReportError(e, text, BoxIcon::Warning, BoxButtons::Ok);
  StopEngine(e);
  return -1;
}

// Reads the header at the cursor, checking that the whole instruction lies inside the image.
void FetchHeader(Engine& e) {
  ScriptState& sc = e.script;
  SchedulerState& s = Sched(e);
  const size_t size = sc.image.size();
  sc.instruction_start = sc.cursor;
  if (sc.cursor > size || size - sc.cursor < 4) {
    s.current_opcode = 0;
    s.current_length = 0;
    ThrowScriptFault("the script ends without an end instruction (op 0 or 1)");
  }
  const uint8_t* p = sc.image.data() + sc.cursor;
  s.current_opcode = ReadU16(p);
  s.current_length = ReadU16(p + 2);
  if (s.current_length < 4) {
    ThrowScriptFault("instruction length " + std::to_string(s.current_length) + " is below 4");
  }
  if (s.current_length > size - sc.cursor) {
    ThrowScriptFault("instruction length " + std::to_string(s.current_length) +
                     " runs past the end of the script");
  }
}

int RunSliceInstructions(Engine& e) {
  SchedulerState& s = Sched(e);
  ScriptState& sc = e.script;
  Clock& clock = *e.platform.clock;
  s.slice_end = NowMs(e) + kSliceMs;
  s.slice_budget = clock.InstructionBudget(s.slice_end);
  int result = 0;
  for (;;) {
    if (RunDecodedInstructions(e)) {  // the budget ran out after an instruction
      if (!TimeBefore(NowMs(e), s.slice_end)) return 0;
      s.slice_budget = clock.InstructionBudget(s.slice_end);
      continue;
    }
    FetchHeader(e);
    if (s.current_opcode < 4096) {
      result = sc.opcodes[s.current_opcode](e);
      if (s.immediate_run > 0) --s.immediate_run;
    } else {
      sc.cursor += s.current_length;  // opcodes from 4096 on are skipped silently
    }
    ++s.pending_instructions;
    if (result == -1) return -1;
    if (result == 1) return 1;
    if (--s.slice_budget == 0) {
      if (!TimeBefore(NowMs(e), s.slice_end)) return 0;
      s.slice_budget = clock.InstructionBudget(s.slice_end);
    }
  }
}

// One pass of the tick: the action of the current mode. Returns false when the tick must end.
//
// When the event check enters an event handler, the handler's mode 0 now lies above the wait;
// the wait's own step then waits until the handler has returned to it, so that it ends the
// wait and not the handler.
bool TickPass(Engine& e) {
  SchedulerState& s = Sched(e);
  const int32_t mode = CurrentWaitMode(e);
  if (mode == kModeRun) return RunScriptMode(e);
  const WaitModeInfo* info = WaitModeEntry(e, mode);
  if (!info) return true;  // no subsystem waits in this mode
  if (!info->event_check) {
    if (info->step) info->step(e);
    return !e.stopping;
  }
  const int level = s.waits.top;
  s.deferred_step_level = -1;
  if (info->before_events) {
    info->before_events(e);
    if (CurrentWaitMode(e) != mode) return true;
  }
  if (!EventCheck(e)) return false;
  if (s.waits.top != level) {
    s.deferred_step_level = level;
    return true;
  }
  if (info->step) info->step(e);
  return !e.stopping;
}

// The step of a wait that an event handler interrupted, once the handler has returned.
void RunDeferredStep(Engine& e) {
  SchedulerState& s = Sched(e);
  if (s.deferred_step_level < 0) return;
  if (s.waits.top < s.deferred_step_level) {
    s.deferred_step_level = -1;  // the wait was ended otherwise
    return;
  }
  if (s.waits.top != s.deferred_step_level) return;
  s.deferred_step_level = -1;
  if (const WaitModeInfo* info = WaitModeEntry(e, CurrentWaitMode(e)); info && info->step) info->step(e);
}

}  // namespace

int EventCheck(Engine& e) {
  SchedulerState& s = Sched(e);
  const int32_t taken = s.timer_countdown;
  s.timer_countdown = static_cast<int32_t>(uint32_t(taken) - 1);  // wraps, as the counter did
  if (taken == 0) {
    if (!EnterTimerEvent(e)) return 0;
    s.timer_countdown = static_cast<int32_t>(uint32_t(s.timer_interval) + 1);
  }
  for (const BackgroundService* service : e.tables.services) service->run(e);
  return e.stopping ? 0 : 1;
}

bool RunScriptMode(Engine& e) {
  if (!EventCheck(e)) return false;
  return RunSlice(e) != -1;
}

int RunSlice(Engine& e) {
  try {
    return RunSliceInstructions(e);
  } catch (const ScriptFault& fault) {
    return ReportScriptFault(e, fault);
  }
}

void Tick(Engine& e) {
  if (e.stopping || !e.script.image) return;
  SchedulerState& s = Sched(e);
  try {
    for (;;) {
      if (!TickPass(e)) return;
      RunDeferredStep(e);
      if (e.stopping) return;
      if (CurrentWaitMode(e) != kModeRun) return;
      if (s.continuous_run + s.immediate_run <= 0) return;
    }
  } catch (const ScriptFault& fault) {
    ReportScriptFault(e, fault);
  }
}

}  // namespace qelta
