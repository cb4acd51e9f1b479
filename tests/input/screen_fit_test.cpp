// Pointer positions of a scaled or full-screen window back to game pixels, as the windowed
// backend and the engine compute them together.
#include <gtest/gtest.h>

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
  f.scale_x = f.scale_y = scale;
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

TEST(ScreenFit, AWindowAtAScaleMapsEveryPixelBack) {
  for (int scale : {100, 150, 200, 125}) {
    const ScreenFit f = Windowed(scale);
    for (int wx = 0; wx < f.window_width; ++wx) {
      EXPECT_EQ(GamePixel(f, wx, 0).first, wx * 100 / scale) << "scale " << scale << " x " << wx;
    }
  }
  EXPECT_EQ(GamePixel(Windowed(150), 150, 150), std::make_pair(100, 100));
  EXPECT_EQ(GamePixel(Windowed(150), 1199, 899), std::make_pair(799, 599));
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
