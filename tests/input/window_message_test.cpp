// The main window's messages: close and maximise as menu commands, the version command, the
// scale from the pointer's point of view and from the window's size, activation.
#include <gtest/gtest.h>

#include "host/window_messages.h"
#include "input/input_fixture.h"
#include "support/asm.h"
#include "support/engine_harness.h"

namespace qelta::test {
namespace {

std::vector<int> MenuCommands(const Harness& h) {
  std::vector<int> out;
  for (int i = 0; i < h.reg(2); ++i) out.push_back(h.reg(100 + i));
  return out;
}

TEST(WindowMessages, CloseAndMaximiseAreMenuCommandsWhenAMenuHookIsSet) {
  Harness with;
  std::vector<ScriptedInput> input = Timeline("2 close\n3 menu 7");
  input.push_back(At(4, Plain(InputKind::Maximize)));
  with.backend.SetInput(input);
  with.Run(Asm(std::string("_menu_event on_menu\n_wait 300\n_end\n") + kRecordMenuEvents));
  EXPECT_EQ(MenuCommands(with), (std::vector<int>{65534, 7, 65533}));
  EXPECT_EQ(with.result.reason, EndReason::Quit);

  // Without a hook nothing happens: the script runs on to its end.
  Harness without;
  without.backend.SetInput(Timeline("2 close\n3 close"));
  without.Run(Asm(R"(
      _wait 300
      _get_menu_id R1
      _let R2, 5
      _end
  )"));
  EXPECT_EQ(without.result.reason, EndReason::Quit);
  EXPECT_EQ(without.reg(1), 65534);  // recorded all the same
  EXPECT_EQ(without.reg(2), 5);
}

TEST(WindowMessages, TheVersionCommandWaitsUntilEverythingIsReleased) {
  // The button is held from tick 2 to tick 30; the version command at tick 3 holds the script
  // in the release wait that long, although its own wait ended at tick 20.
  Harness h;
  h.backend.SetInput(Timeline("2 down 10 10\n3 menu 65535\n30 up 10 10"));
  h.Run(Asm("_menu_event on_menu\n_wait 1000\n_get_time R1\n_end\n" + std::string(kRecordMenuEvents)));
  EXPECT_EQ(h.reg(2), 0);          // not a menu event
  // Found released at 30, the release wait ends at 31, the timed wait below it at 32, and the
  // script goes on at 33.
  EXPECT_EQ(h.reg(1), 33 * 55);
  Harness quick;
  quick.Run(Asm("_wait 1000\n_get_time R1\n_end"));
  EXPECT_EQ(quick.reg(1), 21 * 55);
}

// A region of one game pixel at (100, 100) sends 9.
constexpr const char* kPixelRegion = R"(
      _menu_event on_menu
      _set_click_region 0, 9, 0, 100, 100, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0
)";

struct ScaleCase {
  const char* scale;  // the script's scale instruction
  int x, y;           // client coordinates of the click
  bool hits;
};

TEST(WindowMessages, ClicksAreMappedBackThroughTheScale) {
  const ScaleCase cases[] = {
      {"_set_scale 100", 100, 100, true},
      {"_set_scale 150", 150, 150, true},
      {"_set_scale 150", 151, 151, true},
      {"_set_scale 150", 149, 150, false},
      {"_set_scale 150", 100, 100, false},
      {"_set_scale_xy 150, 100", 150, 100, true},
      {"_set_scale_xy 150, 100", 150, 150, false},
      {"_set_scale 200", 201, 201, true},
      {"_set_scale 200", 202, 202, false},
  };
  for (const ScaleCase& c : cases) {
    Harness h;
    h.backend.SetInput(Timeline("2 click " + std::to_string(c.x) + " " + std::to_string(c.y)));
    h.Run(Asm(std::string(c.scale) + kPixelRegion + "_wait 200\n_end\n" + kRecordMenuEvents));
    EXPECT_EQ(MenuCommands(h), c.hits ? std::vector<int>{9} : std::vector<int>{})
        << c.scale << " at " << c.x << ", " << c.y;
  }
}

TEST(WindowMessages, TheWindowSizeSetsTheScale) {
  struct SizeCase {
    int width, height, scale_x, scale_y;
  };
  const SizeCase cases[] = {
      {1200, 900, 150, 150},
      {1210, 905, 151, 150},
      {700, 500, 100, 100},  // never below the game size
      {1600, 600, 200, 100},
  };
  for (const SizeCase& c : cases) {
    Harness h;
    h.backend.SetInput({At(2, Resized(c.width, c.height))});
    h.Run(Asm("_wait 100\n_get_window_scale R1, R2\n_end"));
    EXPECT_EQ(h.reg(1), c.scale_x) << c.width << " x " << c.height;
    EXPECT_EQ(h.reg(2), c.scale_y) << c.width << " x " << c.height;
    EXPECT_EQ(h.backend.scale_x(), c.scale_x);
  }
  // The pointer follows the new scale at once.
  Harness h;
  std::vector<ScriptedInput> input = {At(2, Resized(1200, 900))};
  for (const ScriptedInput& in : Timeline("2 click 150 150")) input.push_back(in);
  h.backend.SetInput(input);
  h.Run(Asm(std::string(kPixelRegion) + "_wait 200\n_end\n" + kRecordMenuEvents));
  EXPECT_EQ(MenuCommands(h), std::vector<int>{9});
}

TEST(WindowMessages, InputStopsWhileAnotherProgramIsActive) {
  const std::string script = "_key_event on_key\n_set_key_hook 1, 3\n_wait 500\n_end\n" + std::string(kRecordKeyEvents);
  // Inactive: clicks are not seen.
  Harness inactive;
  inactive.backend.SetInput({At(2, Plain(InputKind::Deactivate)), At(3, Pointer(InputKind::ButtonDown, 10, 10)),
                             At(4, Pointer(InputKind::ButtonUp, 10, 10))});
  inactive.Run(Asm(script));
  EXPECT_EQ(inactive.reg(1), 0);
  // A button held while the game is activated again gives nothing until it has been released.
  Harness held;
  held.backend.SetInput({At(2, Plain(InputKind::Deactivate)), At(3, Pointer(InputKind::ButtonDown, 10, 10)),
                         At(4, Plain(InputKind::Activate)), At(5, Pointer(InputKind::MouseMove, 12, 12)),
                         At(6, Pointer(InputKind::ButtonUp, 12, 12)), At(7, Pointer(InputKind::ButtonDown, 12, 12))});
  held.Run(Asm(script));
  ASSERT_EQ(held.reg(1), 1);
  EXPECT_EQ(held.reg(11), 1);  // the press at tick 7
  // The same timeline written as --input lines.
  Harness scripted;
  scripted.backend.SetInput(Input("2 deactivate\n3 down 10 10\n4 activate\n5 move 12 12\n6 up 12 12\n7 down 12 12\n"));
  scripted.Run(Asm(script));
  EXPECT_EQ(scripted.reg(1), 1);
  EXPECT_EQ(scripted.reg(11), 1);
}

TEST(WindowMessages, ScriptFaultsInAHandlerOfInputStopTheEngine) {
  // The close command enters the menu event while every wait level is taken: the script runs
  // in a mode 0 at level 14 and its own wait takes level 15.
  Harness h;
  h.at_start = [](Engine& e) {
    auto& waits = e.scheduler.waits;
    while (waits.top < 13) waits.modes[++waits.top] = 4;
    waits.modes[++waits.top] = 0;
    e.scheduler.wait_end = 100000;
  };
  h.backend.SetInput(Timeline("2 close"));
  h.Run(Asm("_menu_event on_menu\n_wait 1000\n_end\non_menu:\n_return_event"), 10);
  ASSERT_EQ(h.boxes().size(), 1u);
  EXPECT_NE(h.boxes()[0].find("wait modes nested deeper"), std::string::npos) << h.boxes()[0];
  EXPECT_EQ(h.result.reason, EndReason::Quit);
}

}  // namespace
}  // namespace qelta::test
