// Input over shown sub-windows composited into the main window: routing to the topmost one,
// dragging of movable windows, the drag margins and the drag tolerance.
#include <gtest/gtest.h>

#include "input/input_fixture.h"
#include "support/asm.h"
#include "support/engine_harness.h"

namespace qelta::test {
namespace {

// Window 1 (100 x 50 at 200, 100) and window 2 above it (40 x 40 at 280, 120), each with a
// region that covers it whole: 1 sends 21, 2 sends 22, the main window's 20.
constexpr const char* kWindows = R"(
      _menu_event on_menu
      _set_click_region 0, 20, 0, 0, 0, 800, 600, 0, 0, 0, 0, 0, 0, 0, 0, 0
      create_window 1, 1, 200, 100, 100, 50, 0, 0
      _create_window_z 2, 1, 5, 280, 120, 40, 40, 0, 0
      _set_click_region 1, 21, 1, 0, 0, 100, 50, 1, 0, 0, 1, 0, 0, 1, 0, 0
      _set_click_region 2, 22, 2, 0, 0, 40, 40, 2, 0, 0, 2, 0, 0, 2, 0, 0
)";

struct Run {
  Harness h;
  std::vector<int> commands;
  int x1 = 0, y1 = 0;  // window 1's position at the end
};

std::unique_ptr<Run> RunWindows(const std::string& setup, const std::string& input) {
  auto r = std::make_unique<Run>();
  r->h.backend.SetInput(Timeline(input));
  r->h.Run(Asm(std::string(kWindows) + setup + "\n_wait 500\n_get_window_rect 0, 1, R3, R4, R5, R6\n_end\n" +
               kRecordMenuEvents));
  for (int i = 0; i < r->h.reg(2); ++i) r->commands.push_back(r->h.reg(100 + i));
  r->x1 = r->h.reg(3);
  r->y1 = r->h.reg(4);
  return r;
}

using Commands = std::vector<int>;

TEST(SubWindows, ThePointerReachesTheTopmostWindowUnderIt) {
  const std::string fixed = "_set_window_movable 1, 0\n_set_window_movable 2, 0";
  EXPECT_EQ(RunWindows(fixed, "2 click 10 10")->commands, Commands{20});
  EXPECT_EQ(RunWindows(fixed, "2 click 210 110")->commands, Commands{21});
  EXPECT_EQ(RunWindows(fixed, "2 click 285 125")->commands, Commands{22});  // 2 lies above 1
  EXPECT_EQ(RunWindows(fixed, "2 click 299 149")->commands, Commands{22});
  EXPECT_EQ(RunWindows(fixed, "2 click 300 110")->commands, Commands{20});  // right of window 1
  // Pressed on one window, released on another: no release event, so no command.
  EXPECT_EQ(RunWindows(fixed, "2 down 210 110\n3 up 10 10")->commands, Commands{});
  // A hidden window lets the pointer through to the one below it.
  EXPECT_EQ(RunWindows(fixed + "\n_show_window 2, 0", "2 click 285 125")->commands, Commands{21});
  EXPECT_EQ(RunWindows(fixed + "\n_show_window 2, 0\n_show_window 2, 5", "2 click 285 125")->commands, Commands{22});
}

TEST(SubWindows, AMovableWindowIsDraggedByItsBody) {
  // A click without moving is a click.
  auto click = RunWindows("", "2 click 210 110");
  EXPECT_EQ(click->commands, Commands{21});
  EXPECT_EQ(click->x1, 200);
  // Dragged 30 pixels: the window follows, and the release is no click.
  auto drag = RunWindows("", "2 down 210 110\n3 move 230 120\n4 move 240 130\n5 up 240 130");
  EXPECT_EQ(drag->commands, Commands{});
  EXPECT_EQ(drag->x1, 230);
  EXPECT_EQ(drag->y1, 120);
  // Within the tolerance the release still counts.
  auto small = RunWindows("_set_drag_tolerance 5, 5", "2 down 210 110\n3 move 214 113\n4 up 214 113");
  EXPECT_EQ(small->commands, Commands{21});
  EXPECT_EQ(small->x1, 204);
  auto beyond = RunWindows("_set_drag_tolerance 5, 5", "2 down 210 110\n3 move 216 110\n4 up 216 110");
  EXPECT_EQ(beyond->commands, Commands{});
  // A window that is not movable stays where it is.
  auto fixed = RunWindows("_set_window_movable 1, 0", "2 down 210 110\n3 move 240 130\n4 up 240 130");
  EXPECT_EQ(fixed->x1, 200);
  EXPECT_EQ(fixed->commands, Commands{21});
}

TEST(SubWindows, DragMarginsDragAndTheBodyClicks) {
  const std::string margins = "_set_drag_margins 1, 10, 10, 10, 10";
  auto edge = RunWindows(margins, "2 down 202 110\n3 move 222 110\n4 up 222 110");
  EXPECT_EQ(edge->x1, 220);
  EXPECT_EQ(edge->commands, Commands{});  // a press in the margins is no click
  auto body = RunWindows(margins, "2 down 250 125\n3 move 270 125\n4 up 270 125");
  EXPECT_EQ(body->x1, 200);
  EXPECT_EQ(body->commands, Commands{21});
  // A drag keeps at least a quarter of the window on the screen.
  auto far = RunWindows("", "2 down 210 110\n3 move 2000 -900\n4 up 2000 -900");
  EXPECT_EQ(far->x1, 800 - 100 / 4 - 8);
  EXPECT_EQ(far->y1, -8 - 3 * 50 / 4);
}

}  // namespace
}  // namespace qelta::test
