#include "host/window_messages.h"

#include "host/error.h"
#include "input/keyboard.h"
#include "script/event_hooks.h"

namespace qelta {

namespace {

constexpr int32_t kCloseCommand = 65534;

void MenuCommand(Engine& e, int32_t command) {
  bool failed = false;
  EnterMenuEvent(e, command, &failed);
}

}  // namespace

// The close box reaches scripts as menu command 65534, through the menu hook; without a hook
// it does nothing. Keys, buttons and the wheel arrive with the input subsystem.
void HandleInput(Engine& e, const InputEvent& event) {
  if (e.host.stopping) return;
  switch (event.kind) {
    case InputKind::Close: MenuCommand(e, kCloseCommand); break;
    case InputKind::MenuCommand: MenuCommand(e, event.command); break;
    case InputKind::KeyDown: OnKeyDown(e, event.key); break;
    case InputKind::KeyUp: OnKeyUp(e, event.key); break;
    default: break;
  }
}

}  // namespace qelta
