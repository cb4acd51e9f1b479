#include "input/menu_commands.h"

#include "engine/wait_modes.h"
#include "input/input_state.h"
#include "script/event_hooks.h"

namespace qelta {
namespace {

// Far more than one input posts; the rest is dropped.
constexpr size_t kMaxPostedMessages = 256;

}  // namespace

void MainWindowCommand(Engine& e, int32_t command) {
  if (e.stopping) return;
  if (command == kVersionCommand) {
    RunEngineCommand(e, command);
    // The click that closed the dialog must not reach the game.
    e.platform.events->DrainInput();
    e.scheduler.release_history = 0;
    EnterWaitMode(e, kModeReleaseAfterDialog);
    return;
  }
  bool failed;
  EnterMenuEvent(e, command, &failed);
}

void PostMainWindowMessage(Engine& e, uint32_t message, uint32_t first, int32_t second) {
  auto& posted = e.input.posted;
  if (posted.size() < kMaxPostedMessages) posted.push_back({message, first, second});
}

}  // namespace qelta
