// Mouse buttons. The window procedures poll the buttons at every pointer event, in the
// coordinates of the window under the pointer: a release where the press was raises the
// button-up event, a press with nothing pending raises the button-down event. The button
// state is the one the backend's last button events gave.
#pragma once

#include "engine/engine.h"
#include "input/input_state.h"

namespace qelta {

// The backend's button event: which input button a physical button is after the swap, and
// its new state. A press of a button that is already down means that its release was
// discarded (drained): the old press is forgotten.
InputButton ButtonOf(const Engine& e, MouseButton physical);
void SetButtonDown(Engine& e, InputButton button, bool down);
bool ButtonIsDown(const Engine& e, InputButton button);

// The poll of one button at (x, y) of `window`; true when it raised the button-down event.
bool PollButton(Engine& e, InputButton button, int window, int x, int y);
// The poll of the main window inside the game area: all three buttons, and the release at
// once after a primary press when the release-on-press flag is set.
void PollMainWindowButtons(Engine& e, int x, int y);
// The pointer is outside the game area: no button events until each button was released.
void BlockButtonTracking(Engine& e);
// Activation: buttons held now give no press until they have been released.
void BlockHeldButtons(Engine& e);

// A button event on a window at a point in its surface pixels.
void RaiseButtonEvent(Engine& e, InputButton button, bool down, int window, int x, int y);

// Modes 8 and 16 end when a button is down while input is enabled.
bool ClickEndsVideoWait(Engine& e);

// The pointer moved over a window (click-region hover, the selection's pointer tracking).
void PointerMoved(Engine& e, int window, int x, int y);

}  // namespace qelta
