// The main window's messages: input between ticks, menu and system commands, activation, the
// client size and the messages posted to the window.
#pragma once

#include <cstdint>

#include "engine/engine.h"
#include "host/host_state.h"
#include "input/menu_commands.h"

namespace qelta {

// One input event from the backend. A script fault inside a handler it starts is reported and
// stops the engine, as in the run slice.
void HandleInput(Engine& e, const InputEvent& event);

// Messages posted during a tick (the command of a pop-up menu) are handled after it, as the
// message loop would.
void HandlePostedMessages(Engine& e);

// The application gained or lost the activation.
void ActivationChanged(Engine& e, bool active);
// The main window's client area has a new size (window coordinates).
void ClientResized(Engine& e, int width, int height);

// The main window exists: it is the active window from the start.
void MainWindowOpened(Engine& e);

}  // namespace qelta
