// Mouse buttons reach the script through the key hook and the waits; the press tracking decides
// which presses and releases count.
#include <gtest/gtest.h>

#include <utility>

#include "input/input_fixture.h"
#include "support/asm.h"
#include "support/engine_harness.h"

namespace qelta::test {
namespace {

using Events = std::vector<std::pair<int, int>>;  // code, state

// Runs a script that sets up the key hook with `setup` and waits while `input` arrives;
// returns the key events the handler saw.
Events KeyEvents(const std::string& setup, const std::string& input) {
  Harness h;
  h.backend.SetInput(Timeline(input));
  h.Run(Asm("_key_event on_key\n" + setup + "\n_wait 500\n_end\n" + kRecordKeyEvents));
  Events out;
  for (int i = 0; i < h.reg(1); ++i) out.emplace_back(h.reg(10 + 2 * i), h.reg(11 + 2 * i));
  return out;
}

struct ButtonCase {
  const char* what;
  const char* setup;
  const char* input;
  Events expected;
};

TEST(Buttons, KeyEventsFromButtons) {
  // Presses and releases come on separate ticks: the key event keeps only the last code and
  // state, so two events entered before one tick both read the second.
  const ButtonCase cases[] = {
      {"both bits", "_set_key_hook 1, 3", "2 down 10 10\n3 up 10 10", {{1, 1}, {1, 2}}},
      {"press only", "_set_key_hook 1, 1", "2 down 10 10\n3 up 10 10", {{1, 1}}},
      {"release only", "_set_key_hook 1, 2", "2 down 10 10\n3 up 10 10", {{1, 2}}},
      {"no bits", "_set_key_hook 1, 0", "2 down 10 10\n3 up 10 10", {}},
      {"hook off", "_set_key_hook 1, 3\n_key_event_off", "2 down 10 10\n3 up 10 10", {}},
      {"right button", "_set_key_hook 2, 3", "2 down 10 10 right\n3 up 10 10 right", {{2, 1}, {2, 2}}},
      {"middle button", "_set_key_hook 4, 2", "2 down 10 10 middle\n3 up 10 10 middle", {{4, 2}}},
      {"other buttons' entries", "_set_key_hook 2, 3\n_set_key_hook 4, 3", "2 down 10 10\n3 up 10 10", {}},
      {"press left of the screen", "_set_key_hook 1, 3", "2 down -1 10\n3 up 10 10", {}},
      {"press right of the screen", "_set_key_hook 1, 3", "2 down 800 10\n3 up 10 10", {}},
      {"release below the screen", "_set_key_hook 1, 3", "2 down 10 10\n3 up 10 600\n4 move 10 10", {{1, 1}}},
      {"press held into the screen", "_set_key_hook 1, 3", "2 down 10 -3\n3 move 10 10\n4 up 10 10\n5 down 20 20",
       {{1, 1}}},
      {"release at once", "_set_key_hook 1, 3\n_release_on_press_on", "2 click 10 10", {{1, 2}, {1, 2}}},
      // The press is over at once, so the next hit test with the button still held presses again.
      {"release at once, held", "_set_key_hook 1, 3\n_release_on_press_on", "2 down 10 10\n3 move 11 10",
       {{1, 2}, {1, 2}, {1, 2}, {1, 2}}},
      {"release at once, off again", "_set_key_hook 1, 3\n_release_on_press_on\n_release_on_press_off",
       "2 down 10 10\n3 up 10 10", {{1, 1}, {1, 2}}},
      {"Space entry 2", "_set_key_hook 32, 2", "2 key SPACE", {{32, 2}}},
      {"Space entry 1", "_set_key_hook 32, 1", "2 key SPACE", {{32, 1}}},
  };
  for (const ButtonCase& c : cases) EXPECT_EQ(KeyEvents(c.setup, c.input), c.expected) << c.what;
}

TEST(Buttons, SecondaryAndMiddleOverASubWindowRaiseOneReleaseEach) {
  const std::string setup = "create_window 1, 1, 200, 100, 100, 50, 0, 0\n_set_key_hook 2, 2\n_set_key_hook 4, 2";
  EXPECT_EQ(KeyEvents(setup, "2 down 210 110 right\n3 move 220 120\n4 up 220 120 right"), (Events{{2, 2}}));
  EXPECT_EQ(KeyEvents(setup, "2 down 210 110 middle\n3 up 210 110 middle"), (Events{{4, 2}}));
  // Pressed on the sub-window, released over the main window: no release there.
  EXPECT_EQ(KeyEvents(setup, "2 down 210 110 right\n3 up 10 10 right"), Events{});
}

TEST(Buttons, KeyStateFollowsTheButtonsAfterTheSwap) {
  Harness h;
  h.backend.SetInput(Timeline("2 down 10 10\n6 up 10 10\n6 down 10 10 right"));
  h.Run(Asm(R"(
      _wait 60
      _get_key_state R1, 1
      _get_key_state R2, 2
      _wait 200
      _get_key_state R3, 1
      _get_key_state R4, 2
      _get_key_state R5, 0x41
      _end
  )"));
  EXPECT_EQ(h.reg(1), 128);
  EXPECT_EQ(h.reg(2), 0);
  EXPECT_EQ(h.reg(3), 0);
  EXPECT_EQ(h.reg(4), 128);
  EXPECT_EQ(h.reg(5), 0);
}

}  // namespace
}  // namespace qelta::test
