// Helpers for the input tests: scripted input timelines and single input events.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless/headless_backend.h"
#include "support/engine_harness.h"

namespace qelta::test {

inline std::vector<ScriptedInput> Timeline(const std::string& text) { return Input(text); }

inline InputEvent Key(InputKind kind, int vk) {
  InputEvent e;
  e.kind = kind;
  e.key = vk;
  return e;
}

inline InputEvent Pointer(InputKind kind, int x, int y, MouseButton b = MouseButton::Left) {
  InputEvent e;
  e.kind = kind;
  e.x = x;
  e.y = y;
  e.button = b;
  return e;
}

inline InputEvent Plain(InputKind kind) {
  InputEvent e;
  e.kind = kind;
  return e;
}

inline InputEvent Resized(int width, int height) {
  InputEvent e;
  e.kind = InputKind::Resize;
  e.width = width;
  e.height = height;
  return e;
}

// A timeline entry that the text form cannot write (activation, size changes).
inline ScriptedInput At(uint64_t tick, InputEvent event) { return ScriptedInput{tick, event}; }

// A script's key-event handler that records every event: code in R[10 + 2n], state in
// R[11 + 2n], the count in R1.
constexpr const char* kRecordKeyEvents = R"(
  on_key:
      _get_key_event R[10 + R1 * 2], R[11 + R1 * 2]
      _let R1, R1 + 1
      _return_event
)";

// A menu-event handler that records the commands in R[100 + n], the count in R2.
constexpr const char* kRecordMenuEvents = R"(
  on_menu:
      _get_menu_id R[100 + R2]
      _let R2, R2 + 1
      _return_event
)";

}  // namespace qelta::test
