/*
 * Turns the state of the mouse buttons into press and release events and decides who gets each
 * one. SetButtonDown records the state, and a later poll compares it with the tracking value,
 * which holds the window of the press or a marker for none or blocked. Events then go to the
 * script's key hook if it asks for them, otherwise to the click regions for the primary button,
 * and last to the current wait mode.
 */
#include "input/buttons.h"

#include "engine/wait_modes.h"
#include "input/click_regions.h"
#include "input/keyboard.h"
#include "script/event_hooks.h"
#include "text/message_input.h"
#include "input/input_state.h"

namespace qelta {
namespace {

void SelectionAt(Engine& e, WaitInputKind kind, int code, int window, int x, int y) {
  WaitInput in;
  in.kind = kind;
  in.code = code;
  in.window = window;
  in.x = x;
  in.y = y;
  DeliverWaitInput(e, in);
}

void PrimaryDown(Engine& e, int window, int x, int y) {
  // The region is asked first and takes the press if it is hit; the wait mode matters only for
  // presses that no region took.
  if (!RegionPress(e, window, x, y) && CurrentWaitMode(e) == kModeSelect) {
    SelectionAt(e, WaitInputKind::Press, 1, window, x, y);
  }
}

void PrimaryUp(Engine& e, int window, int x, int y) {
  if (RegionRelease(e, window, x, y)) return;
  switch (CurrentWaitMode(e)) {
    case kModeTyping: TypingInput(e, 1); break;
    case kModeClickWait: EndClickWait(e, 1); break;
    case kModeMesLibWait:
    case kModeMesLibVideo:
    case kModeSecondVideoClick: EndWaitMode(e); break;
    case kModeSelect:
      // Stored before the delivery, so that whatever the delivery runs already finds the input
      // that caused it.
      e.input.selection_input = 1;
      SelectionAt(e, WaitInputKind::Release, 1, window, x, y);
      break;
    default: break;
  }
}

// The secondary and the middle button act only when released.
void OtherButtonUp(Engine& e, int32_t code, int window, int x, int y) {
  switch (CurrentWaitMode(e)) {
    case kModeClickWait:
      // Only an entry of exactly 1 lets this button end the wait; with another value the click is
      // ignored.
      if (ClickWaitEntry(e, code) == 1) EndClickWait(e, code);
      break;
    case kModeMesLibWait:
    case kModeMesLibVideo:
    case kModeSecondVideoClick: EndWaitMode(e); break;
    case kModeSelect:
      e.input.selection_input = code;
      SelectionAt(e, WaitInputKind::ButtonAction, code, window, x, y);
      break;
    default: break;
  }
}

}  // namespace

// Maps through the configured codes, so swapped buttons need no other handling: with
// primary_button = 2, the physical button of code 2 is the primary one. A code that matches
// neither setting counts as the middle button.
InputButton ButtonOf(const Engine& e, MouseButton physical) {
  const int code = static_cast<int>(physical);
  if (code == e.input.primary_button) return kPrimaryButton;
  if (code == e.input.secondary_button) return kSecondaryButton;
  return kMiddleButton;
}

void SetButtonDown(Engine& e, InputButton button, bool down) {
  InputState& in = e.input;
  // Without this reset PollButton would still find the old press and raise no event for the new
  // one.
  if (down && in.down[button]) in.tracking[button] = kTrackingNone;
  in.down[button] = down;
}

bool ButtonIsDown(const Engine& e, InputButton button) { return e.input.down[button]; }

bool PollButton(Engine& e, InputButton button, int window, int x, int y) {
  int& tracking = e.input.tracking[button];
  if (!ButtonIsDown(e, button)) {
    // A press in window 0 released over window 2 gives no release event. Tracking is cleared
    // either way, before the event is raised, so the next press starts afresh.
    const bool pressed_here = tracking == window;
    tracking = kTrackingNone;
    if (pressed_here) RaiseButtonEvent(e, button, false, window, x, y);
    return false;
  }
  // The press was already reported, or the button is blocked until it is released.
  if (tracking != kTrackingNone) return false;
  // Set before the event, so that a poll made while the event runs does not report the same press
  // again.
  tracking = window;
  RaiseButtonEvent(e, button, true, window, x, y);
  return true;
}

void PollMainWindowButtons(Engine& e, int x, int y) {
  for (InputButton b : {kPrimaryButton, kSecondaryButton, kMiddleButton}) {
    // Tested for each button, because the event of the one before may have stopped the engine.
    if (e.stopping) return;
    if (PollButton(e, b, 0, x, y) && b == kPrimaryButton && e.input.release_on_press == 1) {
      RaiseButtonEvent(e, b, false, 0, x, y);
      e.input.tracking[b] = kTrackingNone;
    }
  }
}

void BlockButtonTracking(Engine& e) { e.input.tracking.fill(kTrackingBlocked); }

void BlockHeldButtons(Engine& e) {
  EventSource& events = *e.platform.events;
  // The order must match the values of InputButton, since b indexes this array as well as down and
  // tracking.
  const int codes[kInputButtonCount] = {e.input.primary_button, e.input.secondary_button, 4};
  for (int b = 0; b < kInputButtonCount; ++b) {
    // The event source is asked directly and its answer replaces the recorded state, which may be
    // out of date.
    const bool held = events.IsKeyDown(codes[b]);
    e.input.down[b] = held;
    if (held) e.input.tracking[b] = kTrackingBlocked;
  }
}

void RaiseButtonEvent(Engine& e, InputButton button, bool down, int window, int x, int y) {
  const int32_t mode = CurrentWaitMode(e);
  if (mode == kModeReleaseAfterDialog || mode == kModeRelease || e.stopping) return;
  const int32_t code = kButtonCodes[button];
  // Bit 1 of a hook entry asks for presses and bit 2 for releases. With an entry of 2 the press
  // takes the normal path below and only the release goes to the script; with 3 both do.
  if (KeyHookOn(e) && (KeyHookEntry(e, code) & (down ? 1 : 2))) {
    bool failed;
    EnterKeyEvent(e, code, down ? 1 : 2, &failed);
    return;
  }
  if (button == kPrimaryButton) {
    if (down) PrimaryDown(e, window, x, y);
    else PrimaryUp(e, window, x, y);
  } else if (!down) {
    OtherButtonUp(e, code, window, x, y);
  }
}

void PointerMoved(Engine& e, int window, int x, int y) {
  if (!RegionHover(e, window, x, y) && CurrentWaitMode(e) == kModeSelect) {
    SelectionAt(e, WaitInputKind::Pointer, 0, window, x, y);
  }
}

// Modes 8 and 16 end when a button is down while input is enabled.
bool ClickEndsVideoWait(Engine& e) {
  if (e.input.input_enabled != 1) return false;
  EventSource& events = *e.platform.events;
  // Reads the present state and not the events, so a button pressed before the wait began ends it
  // too.
  return events.IsKeyDown(e.input.primary_button) || events.IsKeyDown(e.input.secondary_button) ||
         events.IsKeyDown(4);
}

}  // namespace qelta
