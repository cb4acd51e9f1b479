// The one way to run an engine, used by qelta itself, the tests, the benchmarks and the fuzz
// targets: start it, hand it events one at a time, finish it.
//
//   Engine e(backend.platform(log));
//   if (StartEngine(e, options)) {
//     while (DeliverEvent(e, e.platform.events->WaitEvent())) {}
//   }
//   RunResult r = FinishEngine(e);
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/launch_options.h"

namespace qelta {

// Why the engine's run ended, for the exit status and the log's end line.
//   Quit            the quit message: the script ended, or a failure stopped the engine after
//                   its message (then `failure` is set)
//   TicksExhausted  headless: --ticks ran out (3)
//   Idle            only input could move the script on, and none will come (3)
//   Signal          headless: SIGINT or SIGTERM (128 + the signal's number)
enum class EndReason { Quit, StartupFailed, SecondInstance, TicksExhausted, Idle, Signal };
struct RunResult {
  EndReason reason = EndReason::Quit;
  int exit_status = 0;
  bool failure = false;  // a failure ended the run (a stop keeps the quit code as its status)
  std::string detail;    // UTF-8, one line: what ended the run, unless the script ended it
};

// Start-up: the configuration, the single-instance lock, the main window, the first script.
// True when the engine waits for its first event; false when start-up ended the run (after
// its message), and FinishEngine tells why.
bool StartEngine(Engine& e, const LaunchOptions& options);
// One event: a tick of the scheduler, or an input for the window procedures. False once the
// run is over (the script ended the program, a failure stopped it, the ticks ran out, a
// signal came, or with options.end_when_idle: only input could move the script on and the
// event source says that none will come).
bool DeliverEvent(Engine& e, const PlatformEvent& event);
// True while the engine takes events.
bool EngineRunning(const Engine& e);
// Ends the run: the shutdown (if nothing ran it yet), then the exit command the script set.
RunResult FinishEngine(Engine& e);

// Makes a finished engine a fresh one on `platform` for the next run (fuzz targets and
// benchmarks run many scripts on one engine); see Engine::Reset.
void ResetEngine(Engine& e, const Platform& platform);

// The whole life of the engine: start, the backend's events until the end, finish.
RunResult RunEngine(Engine& e, const LaunchOptions& options);

}  // namespace qelta
