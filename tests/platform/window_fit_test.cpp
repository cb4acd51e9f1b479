// Where the main window goes on the desktop: whole, title bar included, inside the usable area.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>

#include "platform/window_fit.h"

namespace qelta::test {
namespace {

// The usable area is given by its edges, the frame as left, top, right and bottom thickness.
// Positions, both asked for and expected, are those of the contents without the frame; without one
// the window is centred.
struct Case {
  std::string what;
  int width, height;
  Rect usable;
  WindowFrame frame;
  std::optional<Point> at;
  WindowPlacement expected;
};

TEST(WindowFit, PlacesTheWholeWindowInsideTheUsableArea) {
  const Rect hd{0, 0, 1920, 1080}, panel_above{0, 32, 1920, 1080}, right_display{1920, 0, 3200, 1024};
  const WindowFrame title{0, 30, 0, 0}, decorated{4, 28, 4, 4};
  // Centred: x = (1920 - 800) / 2 = 560, y = 30 + (1080 - 30 - 600) / 2 = 255. Reduced: 1050 rows
  // remain under the title bar, so 1600 x 1200 becomes 1400 x 1050. With the frame on every side,
  // 1048 rows give 1600 * 1048 / 1200 = 1397, rounded down. In the last row the frame is left out
  // of the centring: (20 - 480) / 2 = -230.
  const Case cases[] = {
      {"fits, centred", 800, 600, hd, title, std::nullopt, {560, 255, 800, 600, false}},
      {"fits below a panel", 800, 600, panel_above, title, std::nullopt, {560, 271, 800, 600, false}},
      {"twice the game screen on a smaller display", 1600, 1200, hd, title, std::nullopt,
       {260, 30, 1400, 1050, true}},
      {"frames on every side count", 1600, 1200, hd, decorated, std::nullopt, {261, 28, 1397, 1048, true}},
      {"too wide keeps the aspect", 3000, 600, hd, WindowFrame{}, std::nullopt, {0, 348, 1920, 384, true}},
      {"on the second display", 1600, 1200, right_display, title, std::nullopt, {1920, 47, 1280, 960, true}},
      {"stays where it is when inside", 800, 600, hd, title, Point{100, 200}, {100, 200, 800, 600, false}},
      {"moved back in from the bottom right", 800, 600, hd, title, Point{1500, 900}, {1120, 480, 800, 600, false}},
      {"title bar above the top edge comes down", 800, 600, hd, title, Point{300, 5}, {300, 30, 800, 600, false}},
      {"reduced and moved", 1600, 1200, hd, title, Point{900, 700}, {520, 30, 1400, 1050, true}},
      {"no usable area: as asked", 1600, 1200, Rect{}, title, Point{10, 20}, {10, 20, 1600, 1200, false}},
      {"a frame larger than the area: as asked", 640, 480, Rect{0, 0, 20, 20}, title, std::nullopt,
       {-310, -230, 640, 480, false}},
  };
  for (const Case& c : cases) {
    const WindowPlacement p = PlaceWindow(c.width, c.height, c.usable, c.frame, c.at);
    EXPECT_EQ(std::make_tuple(p.x, p.y, p.width, p.height, p.reduced),
              std::make_tuple(c.expected.x, c.expected.y, c.expected.width, c.expected.height, c.expected.reduced))
        << c.what;
    // The two "as asked" rows leave no room inside the frame, so the bounds below cannot hold for
    // them.
    if (c.usable.Width() > c.frame.left + c.frame.right && c.usable.Height() > c.frame.top + c.frame.bottom) {
      EXPECT_GE(p.x - c.frame.left, c.usable.left) << c.what;
      EXPECT_GE(p.y - c.frame.top, c.usable.top) << c.what;
      // Right and bottom are exclusive edges, so touching them is allowed: 1120 + 800 = 1920.
      EXPECT_LE(p.x + p.width + c.frame.right, c.usable.right) << c.what;
      EXPECT_LE(p.y + p.height + c.frame.bottom, c.usable.bottom) << c.what;
    }
  }
}

}  // namespace
}  // namespace qelta::test
