// The wheel posts the messages of its lists to the main window while it is enabled.
#include <gtest/gtest.h>

#include "input/input_fixture.h"
#include "input/input_reset.h"
#include "support/asm.h"
#include "support/engine_harness.h"
#include "input/input_state.h"

namespace qelta::test {
namespace {

constexpr int32_t kWmKeyDown = 0x0100, kWmCommand = 0x0111, kWmSysCommand = 0x0112;

// Away: Down key and command 41; toward: Up key. The lists are set from outside the script
// (the system/mouse library that sets them comes later).
void SetLists(Harness& h, int32_t enabled) {
  h.at_start = [enabled](Engine& e) {
    WheelState& w = e.input.wheel;
    w.available = 1;
    w.enabled = enabled;
    w.away[0] = {kWmKeyDown, 0x28, 0};
    w.away[3] = {kWmCommand, 41, 0};
    w.toward[7] = {kWmKeyDown, 0x26, 0};
    w.toward[1] = {kWmSysCommand, 0xF060, 0};  // the close box
  };
}

constexpr const char* kScript = R"(
      _key_event on_key
      _menu_event on_menu
      _set_key_hook 0x28, 1
      _set_key_hook 0x26, 1
      _wait 300
      _end
)";

struct Heard {
  std::vector<int> keys, commands;
};

Heard Turn(const std::string& input, int32_t enabled = 1) {
  Harness h;
  SetLists(h, enabled);
  h.backend.SetInput(Timeline(input));
  h.Run(Asm(std::string(kScript) + kRecordKeyEvents + kRecordMenuEvents));
  Heard out;
  for (int i = 0; i < h.reg(1); ++i) out.keys.push_back(h.reg(10 + 2 * i));
  for (int i = 0; i < h.reg(2); ++i) out.commands.push_back(h.reg(100 + i));
  return out;
}

TEST(Wheel, EachDirectionPostsItsList) {
  const Heard away = Turn("2 wheel 1");
  EXPECT_EQ(away.keys, std::vector<int>{0x28});
  EXPECT_EQ(away.commands, std::vector<int>{41});
  const Heard toward = Turn("2 wheel -3");
  EXPECT_EQ(toward.keys, std::vector<int>{0x26});
  EXPECT_EQ(toward.commands, std::vector<int>{65534});
  const Heard twice = Turn("2 wheel 1\n4 wheel 2");
  EXPECT_EQ(twice.commands, (std::vector<int>{41, 41}));  // one message a turn, whatever its size
}

TEST(Wheel, NothingWhileDisabledOrAfterTheRuntimeReset) {
  const Heard off = Turn("2 wheel 1", 0);
  EXPECT_TRUE(off.keys.empty());
  EXPECT_TRUE(off.commands.empty());
  // The runtime reset turns the wheel off and keeps the lists; it clears the tables and the
  // regions, and leaves the press tracking alone.
  Harness h;
  h.Run(Asm(R"(
      _set_key_hook 13, 3
      _set_wait_cancel 1
      _release_on_press_on
      _set_click_region 4, 1, 0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0
      _end
  )"));
  Engine& e = *h.engine;
  e.input.wheel.available = 1;
  e.input.wheel.enabled = 1;
  e.input.wheel.away[0] = {kWmCommand, 5, 0};
  e.input.tracking[0] = 3;
  EXPECT_EQ(e.input.key_hook_table[13], 3);
  EXPECT_TRUE(e.input.regions_on);
  InputRuntimeReset(e);
  EXPECT_EQ(e.input.wheel.enabled, 0);
  EXPECT_EQ(e.input.wheel.away[0].first, 5);
  EXPECT_EQ(e.input.key_hook_table[13], 0);
  EXPECT_EQ(e.input.click_wait_table[27], 0);
  EXPECT_EQ(e.input.release_on_press, 0);
  EXPECT_FALSE(e.input.regions_on);
  EXPECT_EQ(e.input.regions[4].active, 0);
  EXPECT_EQ(e.input.tracking[0], 3);
}

}  // namespace
}  // namespace qelta::test
