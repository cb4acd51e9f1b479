// SIGINT and SIGTERM end a run in order: the handler only notes the signal, the event source
// (headless or SDL) reports it as its next event, and the run ends through the normal
// shutdown (log, dumps and screenshots are written). A second signal ends the process at once,
// for a script that never lets the tick end.
#pragma once

namespace qelta {

// Installs the handlers (once per process).
void CatchStopSignals();
// The signal that arrived since CatchStopSignals, or 0.
int StopSignalReceived();

}  // namespace qelta
