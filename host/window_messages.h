// The main window's messages: input between ticks, menu and system commands, activation, the
// client size and the messages posted to the window.
#pragma once

#include <cstdint>

#include "engine/engine.h"
#include "host/host_state.h"

namespace qelta {

// Menu commands of the window itself.
constexpr int32_t kVersionCommand = 65535;
constexpr int32_t kCloseCommand = 65534;
constexpr int32_t kMaximizeCommand = 65533;

// One input event from the backend. A script fault inside a handler it starts is reported and
// stops the engine, as in the run slice.
void HandleInput(Engine& e, const InputEvent& event);

// A menu command (the menu, the close and maximise boxes, click regions): 65535 shows the
// version dialog; every other command is recorded and enters the menu event when it is set.
void MainWindowCommand(Engine& e, int32_t command);

// Queues a window message for the main window; it is handled after the current input.
void PostMainWindowMessage(Engine& e, uint32_t message, uint32_t first, int32_t second);

// The application gained or lost the activation.
void ActivationChanged(Engine& e, bool active);
// The main window's client area has a new size (window coordinates).
void ClientResized(Engine& e, int width, int height);

// The main window exists: it is the active window from the start.
void MainWindowOpened(Engine& e);

}  // namespace qelta
