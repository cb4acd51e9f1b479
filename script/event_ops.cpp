// Setting the event hooks and returning from event handlers (ops 39-44, 79-82, 145-148,
// 168-171, 213, 234, 235).
#include "engine/wait_modes.h"
#include "base/encoding.h"
#include "script/call_stacks.h"
#include "script/event_hooks.h"
#include "script/opcode_families.h"
#include "script/operands.h"
#include "script/registers.h"
#include "script/text_substitution.h"
#include "script/script_state.h"

namespace qelta {
namespace {

CallState& Calls(Engine& e) { return e.script.calls; }

// The label form: the hook runs the label of the image that set it.
void SetLabelHook(Engine& e, EventHook& hook) {
  // The cursor must pass the header before an operand is read, here and in the other handlers;
  // each operand read then moves it on.
  SkipHeader(e);
  const uint32_t label = WordOperand(e);
  hook.mode = HookMode::Label;
  // The hook does not keep the image alive: EnterEventHook has to lock it, and switches the hook
  // off when the image is gone.
  hook.image = e.script.image.shared();
  hook.offset = label;
}

void SetFileHook(Engine& e, EventHook& hook) {
  SkipHeader(e);
  // The text is substituted now, when the hook is set, so the handler's file name does not follow
  // later changes to what was substituted. The file itself is loaded at each event.
  hook.file = SubstituteText(e, StringOperand(e));
  hook.mode = HookMode::File;
}

void ResetTimerCountdown(Engine& e) {
  // The sum is made unsigned so that the largest interval wraps instead of overflowing: 10 gives
  // 11, and 2147483647 gives -2147483648.
  e.scheduler.timer_countdown = static_cast<int32_t>(uint32_t(e.scheduler.timer_interval) + 1);
}

int MenuEvent(Engine& e) { SetLabelHook(e, Calls(e).menu_hook); return 0; }
int MenuEventText(Engine& e) { SetFileHook(e, Calls(e).menu_hook); return 0; }
int MenuEventOff(Engine& e) { SkipHeader(e); Calls(e).menu_hook.mode = HookMode::Off; return 0; }
int GetMenuId(Engine& e) {
  SkipHeader(e);
  Reg(e, RegisterOperand(e)) = Calls(e).last_menu_command;
  return 0;
}

int KeyEvent(Engine& e) { SetLabelHook(e, Calls(e).key_hook); return 0; }
int KeyEventText(Engine& e) { SetFileHook(e, Calls(e).key_hook); return 0; }
// Only the mode is saved; the label or file stays in the hook. Each call overwrites the saved
// mode, so switching off twice saves Off, and a restore then leaves the hook off.
int KeyEventOff(Engine& e) {
  SkipHeader(e);
  Calls(e).saved_key_mode = Calls(e).key_hook.mode;
  Calls(e).key_hook.mode = HookMode::Off;
  return 0;
}
// Brings back the mode alone, to work with whatever label or file the hook holds by now. The saved
// mode is kept, so a second restore gives the same result.
int KeyEventRestore(Engine& e) {
  SkipHeader(e);
  Calls(e).key_hook.mode = Calls(e).saved_key_mode;
  return 0;
}
int GetKeyEvent(Engine& e) {
  SkipHeader(e);
  // Both operands are read before either register is written, the code's first. If both name the
  // same register, the state is what remains in it.
  const int32_t code = RegisterOperand(e), state = RegisterOperand(e);
  Reg(e, code) = Calls(e).last_key_code;
  Reg(e, state) = Calls(e).last_key_state;
  return 0;
}

int TimerEvent(Engine& e) {
  SetLabelHook(e, Calls(e).timer_hook);
  ResetTimerCountdown(e);
  return 0;
}
int TimerEventText(Engine& e) {
  SetFileHook(e, Calls(e).timer_hook);
  ResetTimerCountdown(e);
  return 0;
}
int TimerEventOff(Engine& e) { SkipHeader(e); Calls(e).timer_hook.mode = HookMode::Off; return 0; }
// A new interval also restarts the countdown, whether or not the timer hook is on.
int TimerInterval(Engine& e) {
  SkipHeader(e);
  e.scheduler.timer_interval = ValueOperand(e);
  ResetTimerCountdown(e);
  return 0;
}

// Nothing enters the exit event: the close box reaches scripts as menu command 65534.
int ExitEvent(Engine& e) { SetLabelHook(e, Calls(e).exit_hook); return 0; }
int ExitEventText(Engine& e) { SetFileHook(e, Calls(e).exit_hook); return 0; }
int ExitEventOff(Engine& e) { SkipHeader(e); Calls(e).exit_hook.mode = HookMode::Off; return 0; }
int GetExitEvent(Engine& e) {
  SkipHeader(e);
  Reg(e, RegisterOperand(e)) = 0;
  return 0;
}

// Goes back to the image below the top entry, so the bottom entry cannot return this way. That is
// checked before the pop, which leaves the saved offset in place on failure. The offset is used
// only when PopSoc delivered it, and counts in the image below, not in the one being left.
bool ReturnFromFile(Engine& e) {
  if (Calls(e).gosub_top <= 0) {
    FatalScriptError(e, Sjis("gosub text の stack が足りません"));
    return false;
  }
  int32_t offset;
  return PopSoc(e, &offset) && LeaveTopImage(e, static_cast<uint32_t>(offset));
}

// Label handlers return to the script they interrupted: the running one, or the one below when
// the handler ran in an entry of its own.
int ReturnEvent(Engine& e) {
  SkipHeader(e);
  if (!ReturnToPoppedOffset(e)) return -1;
  // Ends the wait mode 0 that EnterEventHook pushed, and only after the return succeeded.
  EndWaitMode(e);
  return 1;
}

int ReturnEventText(Engine& e) {
  SkipHeader(e);
  if (!ReturnFromFile(e)) return -1;
  EndWaitMode(e);
  return 1;
}

int ReturnWait(Engine& e) {
  SkipHeader(e);
  // Read before the return moves the cursor; afterwards the operand would be taken from the
  // interrupted script's code.
  const int32_t n = ValueOperand(e);
  if (!ReturnToPoppedOffset(e)) return -1;
  EndWaitModes(e, n);
  return 1;
}

int ReturnTextWait(Engine& e) {
  SkipHeader(e);
  const int32_t n = ValueOperand(e);
  if (!ReturnFromFile(e)) return -1;
  EndWaitModes(e, n);
  return 1;
}

// The operand letters follow the reads in each handler, in order: W a word, S a string, R a
// register, V a value. _get_key_event has RR because it reads two registers; a handler that reads
// more or fewer operands needs its string changed too.
constexpr OpcodeInfo kOps[] = {
    {39, -1, "_menu_event", "W", MenuEvent},
    {40, -1, "_menu_event_text", "S", MenuEventText},
    {41, -1, "_menu_event_off", "", MenuEventOff},
    {42, -1, "_get_menu_id", "R", GetMenuId},
    {43, -1, "_return_event", "", ReturnEvent},
    {44, -1, "_return_event_text", "", ReturnEventText},
    {79, -1, "_exit_event", "W", ExitEvent},
    {80, -1, "_exit_event_text", "S", ExitEventText},
    {81, -1, "_exit_event_off", "", ExitEventOff},
    {82, -1, "_get_exit_event", "R", GetExitEvent},
    {145, -1, "_timer_event", "W", TimerEvent},
    {146, -1, "_timer_event_text", "S", TimerEventText},
    {147, -1, "_timer_event_off", "", TimerEventOff},
    {148, -1, "_timer_interval", "V", TimerInterval},
    {168, -1, "_key_event", "W", KeyEvent},
    {169, -1, "_key_event_text", "S", KeyEventText},
    {170, -1, "_key_event_off", "", KeyEventOff},
    {171, -1, "_get_key_event", "RR", GetKeyEvent},
    {213, -1, "_return_text_wait", "V", ReturnTextWait},
    {234, -1, "_return_wait", "V", ReturnWait},
    {235, -1, "_key_event_restore", "", KeyEventRestore},
};

}  // namespace

std::span<const OpcodeInfo> EventOps() { return kOps; }

}  // namespace qelta
