// Start-up, the runtime reset, the shutdown and the way out of the engine.
#pragma once

#include <string>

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
//   Quit            the quit message: the script ended, or a failure stopped the engine after
//                   its message (then `failure` is set)
//   TicksExhausted  headless: --ticks ran out (3)
//   Idle            headless: only input could move the script on, and none will come (3)
//   Signal          headless: SIGINT or SIGTERM (128 + the signal's number)
enum class EndReason { Quit, StartupFailed, SecondInstance, TicksExhausted, Idle, Signal };
struct RunResult {
  EndReason reason = EndReason::Quit;
  int exit_status = 0;
  bool failure = false;  // a failure stopped the engine (its exit status stays the quit code)
  std::string detail;    // UTF-8, one line: what ended the run, unless the script ended it
};

// The whole life of the engine: start-up, the message loop, the shutdown, the exit command.
RunResult RunEngine(Engine& e, const LaunchOptions& options);

}  // namespace qelta
