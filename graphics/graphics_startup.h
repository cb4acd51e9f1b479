// Where the windows and drawing subsystem joins start-up, the runtime reset and shutdown.
#pragma once

#include "engine/engine.h"
#include "graphics/graphics_state.h"

namespace qelta {

// Before the main window exists: the window table is reset.
void GraphicsInitPre(Engine& e);
// The main window exists: window 0 records it.
void GraphicsMainWindowCreated(Engine& e);
// The palette is built.
void GraphicsBuildPalette(Engine& e);
// Window 0's 8-bit surface; the display takes a launch scale above 100. 1 / 0.
int GraphicsCreateScreen(Engine& e);
// Patterns and gradual effects back to their start state.
void GraphicsRuntimeReset(Engine& e);
void GraphicsShutdown(Engine& e);

}  // namespace qelta
