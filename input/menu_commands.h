// Menu commands and the messages posted to the main window: what the menu bar, the close and
// maximise boxes and click regions turn into, and the queue that the wheel and the input hooks
// post into.
#pragma once

#include <cstdint>

#include "engine/engine.h"

namespace qelta {

// Menu commands of the window itself.
constexpr int32_t kVersionCommand = 65535;
constexpr int32_t kCloseCommand = 65534;
constexpr int32_t kMaximizeCommand = 65533;

// A menu command (the menu, the close and maximise boxes, click regions): 65535 shows the
// version dialog; every other command is recorded and enters the menu event when it is set.
void MainWindowCommand(Engine& e, int32_t command);

// Queues a window message for the main window; it is handled after the current input.
void PostMainWindowMessage(Engine& e, uint32_t message, uint32_t first, int32_t second);

}  // namespace qelta
