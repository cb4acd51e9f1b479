// The system/mouse libraries (ops 229 and 230): cursor, activation, input, keys held down,
// system colours, free disk space, the settings dialog's bindings, the wheel and the hooks.
#include <gtest/gtest.h>
#include <sys/statvfs.h>

#include "base/encoding.h"
#include "host/host_state.h"
#include "input/input_fixture.h"
#include "input/input_state.h"
#include "support/asm.h"
#include "support/engine_harness.h"
#include "text/text_state.h"

namespace qelta::test {
namespace {

TEST(SystemMouse, HidingAndShowingTheCursorNeverStack) {
  struct Case {
    const char* script;
    bool shown;
  } cases[] = {
      {"_hide_cursor", false},
      {"_hide_cursor\n_hide_cursor\n_show_cursor", true},
      {"_show_cursor\n_show_cursor\n_hide_cursor", false},
  };
  for (const Case& c : cases) {
    Harness h;
    h.Run(Asm(std::string(c.script) + "\n_end"));
    EXPECT_EQ(h.backend.cursor_shown(), c.shown) << c.script;
  }
}

TEST(SystemMouse, ActivationHandlingAndInputEnabled) {
  // A deactivation turns mouse input off, unless the script switched the handling off.
  const std::string wait = "_wait_click 0\n_get_time R1\n_end";
  for (int handling : {0, 1}) {
    Harness h;
    auto input = Timeline("3 click 100 100");
    input.insert(input.begin(), At(2, Plain(InputKind::Deactivate)));
    h.backend.SetInput(input);
    h.Run(Asm("_set_activation_handling " + std::to_string(handling) + "\n" + wait), 20);
    EXPECT_EQ(h.reg(1), handling == 0 ? 3 * 55 : 0) << handling;
  }
  Harness off;
  off.backend.SetInput(Timeline("3 click 100 100\n5 key RETURN"));
  off.Run(Asm("_set_input_enabled 0\n" + wait));
  EXPECT_EQ(off.reg(1), 5 * 55);  // the click did nothing; keys still count
}

TEST(SystemMouse, SystemColoursOfTheClassicScheme) {
  Harness h;
  h.Run(Asm(R"(
      _get_sys_color R1, 15
      _get_sys_color R2, 5
      _get_sys_color R3, 2
      _let R4, 7
      _get_sys_color R4, 31
      _let R5, 7
      _get_sys_color R5, -1
      _end
  )"));
  EXPECT_EQ(h.reg(1), 0xC8D0D4);  // button face: red 212 in the low byte
  EXPECT_EQ(h.reg(2), 0xFFFFFF);
  EXPECT_EQ(h.reg(3), 0x6A240A);
  EXPECT_EQ(h.reg(4), 0);
  EXPECT_EQ(h.reg(5), 0);
  EXPECT_TRUE(h.boxes().empty());
}

TEST(SystemMouse, AnyInputDownStopsAtTheFirstHeldInput) {
  // R[99999999] would be a script error if it were read.
  const std::string script = "_wait 200\n_any_input_down R1, 1, 13, 32, R[99999999]\n_any_input_down R2\n_end";
  struct Case {
    const char* input;
    int32_t down;
  } cases[] = {
      {"1 down 100 100", 1},
      {"1 keydown RETURN", 1},
      {"1 keydown SPACE", 1},
      {"1 down 100 100 right\n2 keydown ESCAPE", -1},  // neither listed: the last value is read
  };
  for (const Case& c : cases) {
    Harness h;
    h.backend.SetInput(Timeline(c.input));
    h.Run(Asm(script));
    if (c.down < 0) {
      ASSERT_EQ(h.boxes().size(), 1u) << c.input;
      EXPECT_NE(h.boxes()[0].find("register"), std::string::npos);
    } else {
      EXPECT_EQ(h.reg(1), c.down) << c.input;
      EXPECT_EQ(h.reg(2), 0) << c.input;
      EXPECT_TRUE(h.boxes().empty()) << c.input;
    }
  }
}

TEST(SystemMouse, AnyInputDownInTheGameAreaCountsButtonsOverThePicture) {
  struct Case {
    const char* setup;
    const char* input;
    int32_t down;
  } cases[] = {
      {"", "1 down 100 100", 1},
      {"", "1 down 900 100", 0},  // outside the 800 x 600 picture
      {"", "1 down 900 100\n1 keydown RETURN", 1},  // keys count wherever the pointer is
      {"_set_input_enabled 0", "1 down 100 100\n1 keydown RETURN", 0},
      // At 150 % the client point (1000, 700) is game pixel (666, 466), inside the picture.
      {"_set_scale 150", "1 down 1000 700", 1},
      {"_set_scale 150", "1 down 1250 700", 0},
  };
  for (const Case& c : cases) {
    Harness h;
    h.backend.SetInput(Timeline(c.input));
    h.Run(Asm(std::string(c.setup) + "\n_wait 200\n_any_input_down_in_game R1, 1, 13\n_end"));
    EXPECT_EQ(h.reg(1), c.down) << c.setup << " / " << c.input;
  }
}

TEST(SystemMouse, FreeDiskSpaceOfTheDiskThatHoldsThePath) {
  Harness h;
  h.Run(Asm(R"(
      _get_disk_free "C:\\", R1, R2, 1048576
      _get_disk_free "C:\\no such folder\\file", R3, R4, 1048576
      _get_disk_free "C:\\", R5, R6, 0
      _get_disk_free "C:\\", R7, R8, -1
      _end
  )"));
  struct statvfs fs;
  ASSERT_EQ(::statvfs(h.dir.path().c_str(), &fs), 0);
  const int64_t mib = static_cast<int64_t>(fs.f_bfree) * fs.f_frsize / 1048576;
  EXPECT_NEAR(h.reg(1), mib, 256);
  EXPECT_EQ(h.reg(2), 0);
  EXPECT_NEAR(h.reg(3), mib, 256);  // a missing path counts for its drive
  // A divisor of 0 counts as 1: the bytes themselves.
  const int64_t bytes = int64_t(uint32_t(h.reg(5))) | int64_t(uint32_t(h.reg(6))) << 32;
  EXPECT_NEAR(bytes / 1048576, mib, 256);
  EXPECT_EQ(h.reg(7), 0);  // -1 is the largest divisor
  EXPECT_EQ(h.reg(8), 0);
  EXPECT_TRUE(h.boxes().empty());
}

TEST(SystemMouse, FreeDiskSpaceOfAnUnknownDiskAsksToRetry) {
  Harness h;
  h.backend.SetAnswers({"retry", "cancel"});
  h.Run(Asm("_get_disk_free \"Q:\\\\\", R1, R2, 1\n_let R3, 1\n_end"));
  const auto boxes = h.boxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_NE(boxes[0].find("GetDiskFreeSpaceに失敗しました"), std::string::npos);
  EXPECT_EQ(h.reg(3), 0);  // Cancel stopped the engine
}

TEST(SystemMouse, SettingsDialogBindingsAreStored) {
  Harness h;
  const SettingsBindings* stored = nullptr;
  SettingsBindings copy;
  h.at_end = [&](Engine& e) {
    copy = e.input.settings_dialog;
    stored = &copy;
  };
  h.Run(Asm(R"(
      _config_set_register 4, 2, R300
      _config_set_a 4, 2, 10
      _config_set_b 4, 2, 3
      _config_set_a 11, 0, 5
      _config_set_b 0, 6, 5
      _let R1, 7
      set_configoption_string 1023, "音声$A1"
      set_configoption_string 1024, "x"
      _config_set_cd_flag 1
      _config_set_register 0, 0, R9
      _config_clear
      _config_set_register 10, 5, R301
      _set_click_completes 1
      _set_key_release_delay 250
      _end
  )"));
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(copy.items[4][2].register_index, 0);  // cleared
  EXPECT_EQ(copy.items[0][0].register_index, 0);
  EXPECT_EQ(copy.items[10][5].register_index, 301);
  EXPECT_EQ(copy.options[1023], Sjis("音声7"));
  EXPECT_EQ(copy.cd_controls, 1);
  const auto boxes = h.boxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find("set_configoption_stringが出来ません"), std::string::npos);
  int notes = 0;
  for (const auto& l : h.log.lines) notes += l.rfind("note\t", 0) == 0;
  EXPECT_EQ(notes, 2);  // page 11 and item 6 are outside the dialog
}

TEST(SystemMouse, MessageSettingsReachTheMessageDisplay) {
  Harness h;
  MessageSettings settings;
  h.at_end = [&](Engine& e) { settings = e.text.settings; };
  h.Run(Asm("_set_click_completes 1\n_set_key_release_delay 250\n_end"));
  EXPECT_EQ(settings.click_completes, 1);
  EXPECT_EQ(settings.key_release_delay, 250u);
}

TEST(SystemMouse, TheWheelNeedsItsInitialisation) {
  Harness before;
  before.Run(Asm("_wheel_enable\n_wheel_enabled R1\n_wheel_available R2\n_end"));
  EXPECT_EQ(before.reg(1), 0);
  EXPECT_EQ(before.reg(2), 0);
  Harness after;
  after.Run(Asm(R"(
      _wheel_init
      _wheel_enabled R1
      _wheel_enable
      _wheel_enabled R2
      _wheel_disable
      _wheel_enabled R3
      _wheel_enable
      _wheel_off
      _wheel_enabled R4
      _wheel_available R5
      _end
  )"));
  EXPECT_EQ(after.reg(1), 0);
  EXPECT_EQ(after.reg(2), 1);
  EXPECT_EQ(after.reg(3), 0);
  EXPECT_EQ(after.reg(4), 0);
  EXPECT_EQ(after.reg(5), 1);
}

TEST(SystemMouse, WheelListsPostTheirMessages) {
  // Message 0x0111 (a command) with command 77 away from the player, 78 toward; index 8 of a
  // list of 8 is noted and ignored.
  Harness h;
  h.backend.SetInput(Timeline("3 wheel 120\n4 wheel -120\n10 wheel 120"));
  h.Run(Asm(std::string(R"(
      _menu_event on_menu
      _wheel_init
      _wheel_set_away 0, 0x111, 77, 0
      _wheel_set_toward 7, 0x111, 78, 0
      _wheel_set_toward 8, 0x111, 79, 0
      _wheel_enable
      _wait 320
      _wheel_clear_away
      _wait 300
      _end
  )") + kRecordMenuEvents));
  ASSERT_EQ(h.reg(2), 2);
  EXPECT_EQ(h.reg(100), 77);
  EXPECT_EQ(h.reg(101), 78);
  bool noted = false;
  for (const auto& l : h.log.lines) noted = noted || l.find("_wheel_set_toward: list index 8") != std::string::npos;
  EXPECT_TRUE(noted);
}

TEST(SystemMouse, InputHooksTurnKeysAndTheRightButton) {
  // With the hooks, Space arrives as Enter and the right button adds Escape.
  Harness h;
  h.backend.SetInput(Timeline("2 key SPACE\n3 click 100 100 right\n9 key SPACE"));
  h.Run(Asm(std::string(R"(
      _set_key_hook 13, 1
      _set_key_hook 27, 1
      _set_key_hook 32, 1
      _key_event on_key
      _input_hooks 1
      _wait 220
      _input_hooks 0
      _wait 300
      _end
  )") + kRecordKeyEvents));
  ASSERT_EQ(h.reg(1), 3);
  EXPECT_EQ(h.reg(10), 13);
  EXPECT_EQ(h.reg(12), 27);
  EXPECT_EQ(h.reg(14), 32);  // the hooks were removed
}

}  // namespace
}  // namespace qelta::test
