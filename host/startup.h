// Start-up, the runtime reset, the shutdown and the way out of the engine.
#pragma once

#include "host/engine.h"
#include "host/launch_options.h"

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

// Why the engine's run ended, for the exit status and the log's end line.
enum class EndReason { Quit, StartupFailed, SecondInstance, TicksExhausted };
struct RunResult {
  EndReason reason = EndReason::Quit;
  int exit_status = 0;
};

// The whole life of the engine: start-up, the message loop, the shutdown, the exit command.
RunResult RunEngine(Engine& e, const LaunchOptions& options);

}  // namespace qelta
