/*
 * Routes key presses and releases to the script's key event, the end of a wait or the choice
 * selection. A key meets the key hook first: while that is on, the key's table entry can send it
 * to the event or swallow it, and only what is left reaches the branch for the current wait mode.
 * On the release side, only Enter and Space go past the hook.
 */
#include "input/keyboard.h"

#include "engine/wait_modes.h"
#include "script/event_hooks.h"
#include "text/message_input.h"
#include "script/script_state.h"
#include "input/input_state.h"

namespace qelta {
namespace {

bool IsMonitorKey(int k) { return k == 'D' || k == 'F' || k == 'P' || k == 'R' || k == 'W'; }

// Numeric pad 2, 4, 6 and 8 stand for Down, Left, Right and Up; 0 for any other key.
int PadDirection(int k) {
  switch (k) {
    case kVkNumpad2: return kVkDown;
    case kVkNumpad4: return kVkLeft;
    case kVkNumpad6: return kVkRight;
    case kVkNumpad8: return kVkUp;
    default: return 0;
  }
}

bool EnterKeyHook(Engine& e, int key, int state) {
  bool failed;
  return EnterKeyEvent(e, key, state, &failed);
}

void MonitorShortcut(Engine& e, int key) {
  if (e.platform.events->IsKeyDown(kVkShift)) RunShortcut(e, key);
}

// Mode 6: the keys that end a message's click wait.
void ClickWaitKey(Engine& e, int key) {
  // Tab leaves before the table is read, so even an entry of 1 for it does not end the wait.
  if (key == kVkTab) return;
  if (key == kVkReturn || key == kVkSpace) {
    EndClickWait(e, key);
  } else if (key == kVkNumpad0) {
    if (ClickWaitEntry(e, kVkEscape) == 1 || ClickWaitEntry(e, kVkNumpad0) == 1) EndClickWait(e, kVkNumpad0);
  } else if (const int direction = PadDirection(key)) {
    // Pad 8 (0x68) ends the wait when the entry for Up (0x26) or for 0x68 is 1; EndClickWait still
    // receives 0x68, not the arrow.
    if (ClickWaitEntry(e, direction) == 1 || ClickWaitEntry(e, key) == 1) EndClickWait(e, key);
  } else if (ClickWaitEntry(e, key) == 1) {
    EndClickWait(e, key);
  } else if (IsMonitorKey(key)) {
    MonitorShortcut(e, key);
  }
}

WaitInputKind DirectionKind(int vk) {
  switch (vk) {
    case kVkUp: return WaitInputKind::Up;
    case kVkDown: return WaitInputKind::Down;
    case kVkLeft: return WaitInputKind::Left;
    default: return WaitInputKind::Right;
  }
}

// Mode 9: every key steers the choice selection, except the monitor shortcuts that it does
// not take.
void SelectionKey(Engine& e, int key) {
  WaitInput in;
  in.code = key;
  if (key == kVkTab) {
    in.kind = WaitInputKind::Tab;
  } else if (key == kVkReturn || key == kVkSpace) {
    in.kind = WaitInputKind::Confirm;
  } else if (key == kVkUp || key == kVkDown || key == kVkLeft || key == kVkRight) {
    in.kind = DirectionKind(key);
  } else if (key == kVkNumpad0) {
    in.kind = WaitInputKind::Cancel;
  } else if (const int direction = PadDirection(key)) {
    in.kind = DirectionKind(direction);
  } else if (IsMonitorKey(key) && !WaitTakesKey(e, key)) {
    MonitorShortcut(e, key);
    return;
  } else {
    in.kind = WaitInputKind::Key;
  }
  // The raw key is stored ahead of the delivery: pad 8 arrives as kind Up with code 0x68. A
  // monitor shortcut has already returned and leaves the old value.
  e.input.selection_input = key;
  DeliverWaitInput(e, in);
}

}  // namespace

bool KeyHookOn(const Engine& e) { return e.script.calls.key_hook.mode != HookMode::Off; }

uint8_t KeyHookEntry(const Engine& e, int32_t code) {
  return code >= 0 && code < 256 ? e.input.key_hook_table[code] : 0;
}

int32_t ClickWaitEntry(const Engine& e, int32_t code) {
  return code >= 0 && code < 256 ? e.input.click_wait_table[code] : 0;
}

void OnKeyDown(Engine& e, int key) {
  if (KeyHookOn(e)) {
    const uint8_t entry = KeyHookEntry(e, key);
    // Entry 1 or 3 hands the press to the event and 2 drops it; either way the wait mode sees
    // nothing. Entry 0 goes on to the switch.
    if (entry == 1 || entry == 3) {
      EnterKeyHook(e, key, 1);
      return;
    }
    if (entry == 2) return;
  }
  switch (CurrentWaitMode(e)) {
    case kModeClickWait: ClickWaitKey(e, key); break;
    case kModeMesLibWait:
      if (key != kVkTab) EndWaitMode(e);
      break;
    case kModeMesLibVideo:
    case kModeSecondVideoClick:
      if (key == kVkReturn || key == kVkSpace || key == kVkNumpad0 || key == kVkEscape) EndWaitMode(e);
      break;
    case kModeSelect: SelectionKey(e, key); break;
    default: break;
  }
}

void OnKeyUp(Engine& e, int key) {
  if (KeyHookOn(e)) {
    const uint8_t entry = KeyHookEntry(e, key);
    // With entry 1 the event has had the press, so the release is dropped before it can reach
    // typing or the selection.
    if (entry == 1) return;
    if (entry == 2 || entry == 3) {
      EnterKeyHook(e, key, 2);
      return;
    }
  }
  if (key != kVkReturn && key != kVkSpace) return;
  if (CurrentWaitMode(e) == kModeTyping) {
    TypingInput(e, key);
  } else if (CurrentWaitMode(e) == kModeSelect) {
    WaitInput in;
    in.kind = WaitInputKind::KeyRelease;
    in.code = key;
    DeliverWaitInput(e, in);
  }
}

}  // namespace qelta
