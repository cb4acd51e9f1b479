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
#include <vector>

#include "engine/engine.h"
#include "engine/launch_options.h"

namespace qelta {

// Why the engine's run ended, for the exit status and the log's end line.
enum class EndReason { Quit, StartupFailed, SecondInstance, TicksExhausted };
struct RunResult {
  EndReason reason = EndReason::Quit;
  int exit_status = 0;
};

// Start-up: the configuration, the single-instance lock, the main window, the first script.
// True when the engine waits for its first event; false when start-up ended the run (after
// its message), and FinishEngine tells why.
bool StartEngine(Engine& e, const LaunchOptions& options);
// One event: a tick of the scheduler, or an input for the window procedures. False once the
// run is over (the script ended the program, a failure stopped it, the ticks ran out).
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
