#include "input/keyboard.h"

#include "script/event_hooks.h"

namespace qelta {
namespace {

uint8_t KeyHookEntry(const Engine& e, int code) {
  return code >= 0 && code < 256 ? e.input.key_hook_table[code] : 0;
}

bool KeyHookOn(const Engine& e) { return e.script.calls.key_hook.mode != HookMode::Off; }

}  // namespace

void OnKeyDown(Engine& e, int key) {
  if (KeyHookOn(e)) {
    const uint8_t entry = KeyHookEntry(e, key);
    if (entry == 1 || entry == 3) {
      bool failed;
      EnterKeyEvent(e, key, 1, &failed);
      return;
    }
    if (entry == 2) return;
  }
  // Keys that end waits and steer selections arrive with messages and choices.
}

void OnKeyUp(Engine& e, int key) {
  if (KeyHookOn(e)) {
    const uint8_t entry = KeyHookEntry(e, key);
    if (entry == 1) return;
    if (entry == 2 || entry == 3) {
      bool failed;
      EnterKeyEvent(e, key, 2, &failed);
      return;
    }
  }
}

}  // namespace qelta
