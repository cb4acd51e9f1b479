#include "platform/posix/stop_signals.h"

#include <signal.h>

#include <csignal>

namespace qelta {
namespace {

// The one piece of process-wide state: a signal handler can reach nothing else.
volatile std::sig_atomic_t g_stop_signal = 0;

void NoteSignal(int number) { g_stop_signal = number; }

}  // namespace

void CatchStopSignals() {
  struct sigaction action {};
  action.sa_handler = NoteSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESETHAND;  // the default action is back for a second signal
  sigaction(SIGINT, &action, nullptr);
  sigaction(SIGTERM, &action, nullptr);
}

int StopSignalReceived() { return g_stop_signal; }

}  // namespace qelta
