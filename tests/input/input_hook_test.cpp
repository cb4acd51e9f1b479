// The input hooks: Escape for the secondary button, and the keyboard's replacement keys.
#include <gtest/gtest.h>

#include <utility>

#include "input/input_fixture.h"
#include "support/asm.h"
#include "support/engine_harness.h"
#include "input/input_state.h"

namespace qelta::test {
namespace {

using Events = std::vector<std::pair<int, int>>;

// Sets both hook flags on the engine before the script runs, then returns the (code, state) pairs
// that on_key stored from R10 upwards, with R1 as their count.
Events Hooked(bool mouse, bool keyboard, const std::string& setup, std::vector<ScriptedInput> input) {
  Harness h;
  h.at_start = [=](Engine& e) {
    e.input.mouse_hook = mouse;
    e.input.keyboard_hook = keyboard;
  };
  h.backend.SetInput(std::move(input));
  h.Run(Asm("_key_event on_key\n" + setup + "\n_wait 500\n_end\n" + kRecordKeyEvents));
  Events out;
  for (int i = 0; i < h.reg(1); ++i) out.emplace_back(h.reg(10 + 2 * i), h.reg(11 + 2 * i));
  return out;
}

TEST(InputHooks, TheKeyboardHookReplacesKeys) {
  // Both the original keys and their replacements have entries, so the code that comes back tells
  // which one the hook passed on: Space (32) turns into Enter (13), and numeric pad 8 (0x68) into
  // Up (0x26).
  const std::string setup = "_set_key_hook 13, 3\n_set_key_hook 32, 3\n_set_key_hook 0x26, 1\n_set_key_hook 0x68, 1";
  const std::vector<ScriptedInput> space = {At(2, Key(InputKind::KeyDown, 0x20)), At(3, Key(InputKind::KeyUp, 0x20))};
  EXPECT_EQ(Hooked(false, true, setup, space), (Events{{13, 1}, {13, 2}}));
  EXPECT_EQ(Hooked(false, false, setup, space), (Events{{32, 1}, {32, 2}}));
  EXPECT_EQ(Hooked(false, true, setup, {At(2, Key(InputKind::KeyDown, 0x68))}), (Events{{0x26, 1}}));
}

TEST(InputHooks, TheMouseHookAddsEscapeToTheSecondaryButton) {
  // Only Escape has an entry, so the right button's own code 2 raises nothing. The events seen
  // here come from the added Escape, and they vanish when the hook is off or the left button is
  // used.
  const std::string setup = "_set_key_hook 27, 3";
  const std::vector<ScriptedInput> right = {At(2, Pointer(InputKind::ButtonDown, 10, 10, MouseButton::Right)),
                                            At(3, Pointer(InputKind::ButtonUp, 10, 10, MouseButton::Right))};
  EXPECT_EQ(Hooked(true, false, setup, right), (Events{{27, 1}, {27, 2}}));
  EXPECT_EQ(Hooked(false, false, setup, right), Events{});
  const std::vector<ScriptedInput> left = {At(2, Pointer(InputKind::ButtonDown, 10, 10)),
                                           At(3, Pointer(InputKind::ButtonUp, 10, 10))};
  EXPECT_EQ(Hooked(true, false, setup, left), Events{});
}

}  // namespace
}  // namespace qelta::test
