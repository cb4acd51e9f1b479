/*
 * Turns a menu, key or timer event into a subroutine call from the script it interrupts. The menu
 * and key entries record the values that scripts read back, then hand a hook that is on to
 * EnterEventHook. That saves the cursor, switches to the handler's label or file and pushes wait
 * mode 0. The return ops pop the cursor and end the mode again, so the order of these steps
 * matters.
 */
#include "script/event_hooks.h"

#include "engine/wait_modes.h"
#include "base/encoding.h"
#include "script/call_stacks.h"
#include "script/script_hooks.h"
#include "script/script_loader.h"
#include "script/script_state.h"

namespace qelta {
namespace {

// A label handler runs in the entry of the script it interrupted when its label lies in that
// image. Otherwise it gets an entry of its own, so that the calls it makes return into its
// image and its return leaves the entry.
bool NeedsOwnEntry(const CallState& c, const std::shared_ptr<ScriptImage>& label_image) {
  return label_image != c.gosub[c.gosub_top].image;
}

}  // namespace

bool EnterEventHook(Engine& e, EventHook& hook) {
  CallState& c = e.script.calls;
  std::shared_ptr<ScriptImage> label_image;
  if (hook.mode == HookMode::Label) {
    label_image = hook.image.lock();
    if (!label_image) {
      hook.mode = HookMode::Off;  // its script is gone
      return true;
    }
  }
  const bool own_entry = hook.mode == HookMode::File || NeedsOwnEntry(c, label_image);
  if (own_entry && c.gosub_top + 1 >= kGosubTextStackSize) {
    FatalScriptError(e, Sjis("gosub text の stack が足りません"));
    return false;
  }
  // Saved while the interrupted image is still the running one; after the switch below, the offset
  // would be the handler's own.
  if (!PushSoc(e, static_cast<int32_t>(CursorOffset(e)))) return false;
  ++e.scheduler.immediate_run;
  if (hook.mode == HookMode::Label) {
    if (!own_entry) {
      RunImageAt(e, std::move(label_image), hook.offset);
    } else if (!CallEventHandler(e, std::move(label_image), hook.offset)) {
      return false;
    }
  } else {
    auto image = LoadScriptFile(e, hook.file);
    if (!image) {
      FatalScriptError(e, Sjis("so4 file が読み込めません"));
      return false;
    }
    if (!CallImage(e, std::move(image), false, Sjis("gosub text の stack が足りません"))) return false;
  }
  EnterWaitMode(e, 0);
  return true;
}

bool EnterTimerEvent(Engine& e) {
  EventHook& hook = e.script.calls.timer_hook;
  if (hook.mode == HookMode::Off) return true;
  return EnterEventHook(e, hook);
}

// The command is recorded even when no hook is on, while EnterKeyEvent records its values only for
// a hook it enters. True with *failed set means that the hook took the event but entering it
// failed.
bool EnterMenuEvent(Engine& e, int32_t command, bool* failed) {
  *failed = false;
  CallState& c = e.script.calls;
  c.last_menu_command = command;
  if (c.menu_hook.mode == HookMode::Off || !e.script.image || e.stopping) return false;
  *failed = !EnterEventHook(e, c.menu_hook);
  return true;
}

bool EnterKeyEvent(Engine& e, int32_t code, int32_t state, bool* failed) {
  *failed = false;
  CallState& c = e.script.calls;
  if (c.key_hook.mode == HookMode::Off || !e.script.image || e.stopping) return false;
  c.last_key_code = code;
  c.last_key_state = state;
  *failed = !EnterEventHook(e, c.key_hook);
  return true;
}

void ClearLabelModeHooks(Engine& e) {
  CallState& c = e.script.calls;
  for (EventHook* hook : {&c.menu_hook, &c.key_hook, &c.timer_hook, &c.exit_hook}) {
    if (hook->mode == HookMode::Label) hook->mode = HookMode::Off;
  }
  // Without this, _key_event_restore could switch a cleared label hook on again. File hooks stay,
  // as they hold a name and no image.
  if (c.saved_key_mode == HookMode::Label) c.saved_key_mode = HookMode::Off;
}

void ClearEventHooksAtEnd(Engine& e) {
  CallState& c = e.script.calls;
  c.menu_hook.mode = HookMode::Off;
  c.key_hook.mode = HookMode::Off;
  c.saved_key_mode = HookMode::Off;
  c.timer_hook.mode = HookMode::Off;
}

}  // namespace qelta
