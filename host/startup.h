// Start-up, the runtime reset, the shutdown and the way out of the engine.
#pragma once

#include "engine/engine.h"
#include "engine/launch_options.h"
#include "host/host_state.h"

namespace qelta {

// 1 ready, 0 failed, -1 end silently (a second instance).
int InitPre(Engine& e);
// 1 ready, 0 failed.
int InitNext(Engine& e);
// Puts the running state back to its start values (start-up, loading a saved game).
void RuntimeReset(Engine& e);
// Releases every subsystem once, in a fixed order; harmless for subsystems never started.
void Shutdown(Engine& e);
// The main window's destruction: the shutdown, then the quit message.
void DestroyMainWindow(Engine& e);

}  // namespace qelta
