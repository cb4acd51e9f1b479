// Pointer positions of a scaled or full-screen window back to game pixels, as the windowed
// backend and the engine compute them together.
#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>
#include <vector>

#include "platform/screen_fit.h"

namespace qelta::test {
namespace {

// The game pixel the engine sees for a window position.
std::pair<int, int> GamePixel(const ScreenFit& f, int wx, int wy) {
  int cx, cy;
  EXPECT_TRUE(WindowToClient(f, wx, wy, &cx, &cy));
  return {ClientToGame(cx, f.scale_x), ClientToGame(cy, f.scale_y)};
}

ScreenFit Windowed(int scale) {
  ScreenFit f;
  f.window_width = f.output_width = 800 * scale / 100;
  f.window_height = f.output_height = 600 * scale / 100;
  f.game_width = 800;
  f.game_height = 600;
  f.scale_x = f.scale_y = std::max(100, scale);  // the engine's scale is never below 100
  return f;
}

TEST(ScreenFit, ClientToGameRoundsDownOnBothSidesOfTheOrigin) {
  EXPECT_EQ(ClientToGame(150, 150), 100);
  EXPECT_EQ(ClientToGame(149, 150), 99);
  EXPECT_EQ(ClientToGame(0, 150), 0);
  EXPECT_EQ(ClientToGame(-1, 150), -1);  // left of the screen stays outside it
  EXPECT_EQ(ClientToGame(-150, 150), -100);
  for (int scale : {100, 125, 133, 150, 200, 237}) {
    for (int g = -5; g < 300; ++g) EXPECT_EQ(ClientToGame(GameToClient(g, scale), scale), g) << scale << " " << g;
  }
}

// Renderers sample the picture at pixel centres: the pixel a window column shows is the one
// the pointer over that column must hit, so columns map to floor((x + 0.5) x game / window).
TEST(ScreenFit, AWindowAtAScaleMapsEachColumnToThePixelItShows) {
  struct Case {
    int scale;
    std::vector<int> game_x;  // for window columns 0, 1, 2, ...
  };
  const Case cases[] = {
      {100, {0, 1, 2, 3, 4}},
      {125, {0, 1, 2, 2, 3, 4, 5, 6, 6, 7}},
      {150, {0, 1, 1, 2, 3, 3, 4}},
      {200, {0, 0, 1, 1, 2, 2}},
      {50, {1, 5, 9}},  // smaller than the game screen: every other pixel is never shown
  };
  for (const Case& c : cases) {
    const ScreenFit f = Windowed(c.scale);
    for (size_t wx = 0; wx < c.game_x.size(); ++wx) {
      const int x = c.scale == 50 ? int(wx) * 2 : int(wx);
      EXPECT_EQ(GamePixel(f, x, x).first, c.game_x[wx]) << "scale " << c.scale << " column " << x;
      EXPECT_EQ(GamePixel(f, x, x).second, c.game_x[wx]) << "scale " << c.scale << " row " << x;
    }
  }
  EXPECT_EQ(GamePixel(Windowed(150), 150, 150), std::make_pair(100, 100));
  EXPECT_EQ(GamePixel(Windowed(150), 1199, 899), std::make_pair(799, 599));
}

// Upward of 1:1 every game pixel is under some column, in order, and none twice apart.
TEST(ScreenFit, ColumnsCoverTheGameScreenInOrder) {
  for (int scale : {100, 101, 125, 133, 150, 199, 237, 300}) {
    for (bool integer : {false, true}) {
      ScreenFit f = Windowed(scale);
      f.integer_scale = integer;
      const Rect pic = FittedPicture(f);
      int last = -1;
      for (int wx = pic.left; wx < pic.right; ++wx) {
        const int g = GamePixel(f, wx, 0).first;
        ASSERT_TRUE(g == last || g == last + 1) << "scale " << scale << " column " << wx << " shows " << g;
        last = g;
      }
      EXPECT_EQ(last, 799) << scale;
      EXPECT_LT(GamePixel(f, pic.left - 1, 0).first, 0);
      EXPECT_GE(GamePixel(f, pic.right, 0).first, 800);
    }
  }
}

TEST(ScreenFit, IntegerScalingShowsTheLargestWholeMultipleCentred) {
  struct Case {
    int output_w, output_h;
    Rect picture;
  };
  const Case cases[] = {
      {800, 600, {0, 0, 800, 600}},
      {1200, 900, {200, 150, 1000, 750}},      // 1.5 times: shown once, with bars all round
      {1920, 1080, {560, 240, 1360, 840}},
      {1700, 1300, {50, 50, 1650, 1250}},      // twice
      {3000, 1250, {700, 25, 2300, 1225}},     // the height allows only twice
      {700, 500, {17, 0, 683, 500}},           // smaller than the game screen: fitted
  };
  for (const Case& c : cases) {
    ScreenFit f;
    f.window_width = f.output_width = c.output_w;
    f.window_height = f.output_height = c.output_h;
    f.game_width = 800;
    f.game_height = 600;
    f.integer_scale = true;
    const Rect r = FittedPicture(f);
    EXPECT_EQ(std::make_tuple(r.left, r.top, r.right, r.bottom),
              std::make_tuple(c.picture.left, c.picture.top, c.picture.right, c.picture.bottom))
        << c.output_w << "x" << c.output_h;
  }
  // With bars on every side the pointer maps through the same rectangle as the picture.
  ScreenFit f = Windowed(150);
  f.integer_scale = true;
  EXPECT_EQ(GamePixel(f, 200, 150), std::make_pair(0, 0));
  EXPECT_EQ(GamePixel(f, 999, 749), std::make_pair(799, 599));
  EXPECT_LT(GamePixel(f, 199, 149).first, 0);
  // The engine's client coordinates stay those of its scale.
  int cx, cy;
  ASSERT_TRUE(WindowToClient(f, 300, 250, &cx, &cy));
  EXPECT_EQ(std::make_pair(ClientToGame(cx, 150), ClientToGame(cy, 150)), std::make_pair(100, 100));
}

TEST(ScreenFit, TheSharpFilterScalesByTheLargestWholeMultipleFirst) {
  struct Case {
    int width, height, multiple;
  };
  for (const Case& c : {Case{800, 600, 1}, Case{1000, 750, 1}, Case{1440, 1080, 1}, Case{1600, 1200, 2},
                        Case{2000, 1500, 2}, Case{2880, 2160, 3}, Case{400, 300, 1}}) {
    ScreenFit f = Windowed(100);
    EXPECT_EQ(SharpMultiple(f, Rect{0, 0, c.width, c.height}), c.multiple) << c.width;
  }
}

TEST(ScreenFit, FullScreenKeepsTheAspectWithBarsBeside) {
  ScreenFit f;
  f.window_width = f.output_width = 1920;
  f.window_height = f.output_height = 1080;
  f.game_width = 800;
  f.game_height = 600;
  // 800 x 600 fits as 1440 x 1080, 240 pixels of black on each side.
  const Rect pic = FittedPicture(f);
  EXPECT_EQ(pic.left, 240);
  EXPECT_EQ(pic.Width(), 1440);
  EXPECT_EQ(pic.Height(), 1080);
  EXPECT_EQ(GamePixel(f, 240, 0), std::make_pair(0, 0));
  EXPECT_EQ(GamePixel(f, 240 + 180, 180), std::make_pair(100, 100));
  EXPECT_EQ(GamePixel(f, 1679, 1079), std::make_pair(799, 599));
  EXPECT_LT(GamePixel(f, 239, 500).first, 0);       // the left bar is outside the screen
  EXPECT_GE(GamePixel(f, 1680, 500).first, 800);    // and so is the right one
  // The engine's scale still applies to the client coordinates in full screen.
  f.scale_x = f.scale_y = 150;
  EXPECT_EQ(GamePixel(f, 240 + 180, 180), std::make_pair(100, 100));
}

TEST(ScreenFit, HighDensityDrawableAndTheWayBack) {
  ScreenFit f = Windowed(100);
  f.output_width = 1600;
  f.output_height = 1200;
  EXPECT_EQ(GamePixel(f, 400, 300), std::make_pair(400, 300));
  // A window taller than the picture's aspect: bars above and below.
  ScreenFit tall = Windowed(100);
  tall.window_height = tall.output_height = 800;
  EXPECT_EQ(FittedPicture(tall).top, 100);
  EXPECT_LT(GamePixel(tall, 10, 99).second, 0);
  EXPECT_EQ(GamePixel(tall, 10, 100).second, 0);
  for (const ScreenFit& g : {f, tall, Windowed(150)}) {
    for (int c : {0, 1, 151, 599}) {
      int wx, wy, cx, cy;
      ASSERT_TRUE(ClientToWindow(g, c, c, &wx, &wy));
      ASSERT_TRUE(WindowToClient(g, wx, wy, &cx, &cy));
      EXPECT_EQ(ClientToGame(cx, g.scale_x), ClientToGame(c, g.scale_x));
      EXPECT_EQ(ClientToGame(cy, g.scale_y), ClientToGame(c, g.scale_y));
    }
  }
  EXPECT_FALSE(WindowToClient(ScreenFit{}, 0, 0, &f.scale_x, &f.scale_y));
}

}  // namespace
}  // namespace qelta::test
