// The SDL backend's real window: what it shows for each filter and scaling against where the
// pointer lands, when drawing becomes visible, and how the window fits the display. These need
// a display; without one they are skipped (ctest runs them once more under xvfb-run, where
// QELTA_REQUIRE_DISPLAY makes a missing display a failure).
#if QELTA_HAVE_SDL
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "platform/screen_fit.h"
#include "platform/sdl/sdl_backend.h"

namespace qelta::test {
namespace {

class CountingBackend : public SdlBackend {
 public:
  using SdlBackend::SdlBackend;
  void PresentNow() override {
    ++frames;
    SdlBackend::PresentNow();
  }
  int frames = 0;
};

// A started backend, or null with the reason (a failure too, when a display was promised).
std::unique_ptr<CountingBackend> Started(const SdlOptions& options, std::string* why) {
  auto backend = std::make_unique<CountingBackend>(options);
  if (backend->Start(why)) return backend;
  if (std::getenv("QELTA_REQUIRE_DISPLAY")) ADD_FAILURE() << *why;
  return nullptr;
}

#define START_OR_SKIP(name, options)     \
  std::string name##_why;                \
  auto name = Started(options, &name##_why); \
  if (!name) GTEST_SKIP() << name##_why;

// Game pixel (x, y): red when x is odd, green when y is odd, always some blue, so that the
// black bars are told apart from the picture.
Picture Stripes(int width, int height) {
  Picture p;
  p.width = width;
  p.height = height;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) p.pixels.push_back((x % 2 ? 0xFF0000u : 0) | (y % 2 ? 0x00FF00u : 0) | 0x80u);
  return p;
}

// Whether a smoothed channel leans to the stripe the pointer mapping names (ties say nothing).
bool Leans(int channel, bool lit) { return std::abs(channel - 128) < 8 || (channel > 128) == lit; }

// Whether the centre of window pixel `w` lies exactly on the border of two game pixels: which
// of them a renderer shows there is its own affair.
bool OnABorder(int w, int window_size, int output_size, int pic_start, int pic_size, int game_size) {
  const int64_t centre2 = (2 * int64_t(w) + 1) * output_size - 2 * int64_t(pic_start) * window_size;
  return centre2 * game_size % (2 * int64_t(window_size) * pic_size) == 0;
}

TEST(SdlWindow, ThePointerFindsTheGamePixelTheWindowShowsThere) {
  struct Case {
    ScreenFilter filter;
    bool integer;
    int scale;
  };
  const Case cases[] = {
      {ScreenFilter::Nearest, false, 125}, {ScreenFilter::Nearest, false, 250}, {ScreenFilter::Nearest, false, 75},
      {ScreenFilter::Sharp, false, 125},   {ScreenFilter::Sharp, false, 250},   {ScreenFilter::Sharp, false, 300},   {ScreenFilter::Linear, false, 60},
      {ScreenFilter::Linear, false, 175},  {ScreenFilter::Nearest, true, 250},  {ScreenFilter::Sharp, true, 170},
  };
  constexpr int kW = 64, kH = 48;
  for (const Case& c : cases) {
    SdlOptions options;
    options.filter = c.filter;
    options.integer_scale = c.integer;
    START_OR_SKIP(sdl, options);
    const int engine_scale = std::max(100, c.scale);
    ASSERT_TRUE(sdl->OpenMainWindow(kW, kH, c.scale, c.scale, "qelta test"));
    if (engine_scale != 100) sdl->SetScale(engine_scale, engine_scale);
    sdl->Present(Stripes(kW, kH), Rect{0, 0, kW, kH});
    Picture shown;
    ASSERT_TRUE(sdl->ReadBackFrame(&shown));
    const ScreenFit fit = sdl->Fit();
    const Rect pic = FittedPicture(fit);
    ASSERT_EQ(shown.width, fit.output_width);
    int checked = 0;
    for (int wy = 0; wy < fit.window_height; ++wy) {
      for (int wx = 0; wx < fit.window_width; ++wx) {
        int cx, cy;
        ASSERT_TRUE(WindowToClient(fit, wx, wy, &cx, &cy));
        // The engine turns client coordinates into game pixels at its own scale.
        const int gx = ClientToGame(cx, engine_scale), gy = ClientToGame(cy, engine_scale);
        // High-density drawables: the drawable pixel at the centre of the window pixel.
        const int px = (2 * wx + 1) * fit.output_width / (2 * fit.window_width);
        const int py = (2 * wy + 1) * fit.output_height / (2 * fit.window_height);
        const uint32_t rgb = shown.pixels[size_t(py) * shown.width + px];
        const int red = rgb >> 16 & 0xFF, green = rgb >> 8 & 0xFF, blue = rgb & 0xFF;
        const bool inside = gx >= 0 && gx < kW && gy >= 0 && gy < kH;
        ASSERT_EQ(blue > 0x40, inside) << "scale " << c.scale << " at " << wx << "," << wy;
        if (!inside) continue;
        if (OnABorder(wx, fit.window_width, fit.output_width, pic.left, pic.Width(), kW) ||
            OnABorder(wy, fit.window_height, fit.output_height, pic.top, pic.Height(), kH)) {
          continue;
        }
        if (c.filter == ScreenFilter::Nearest) {
          ASSERT_EQ(red, gx % 2 ? 0xFF : 0) << "scale " << c.scale << " at " << wx << "," << wy << " -> " << gx;
          ASSERT_EQ(green, gy % 2 ? 0xFF : 0) << "scale " << c.scale << " at " << wx << "," << wy << " -> " << gy;
        } else {
          ASSERT_TRUE(Leans(red, gx % 2)) << "scale " << c.scale << " at " << wx << "," << wy << " red " << red;
          ASSERT_TRUE(Leans(green, gy % 2)) << "scale " << c.scale << " at " << wx << "," << wy << " green " << green;
        }
        ++checked;
      }
    }
    EXPECT_GT(checked, 0) << "scale " << c.scale << " filter " << int(c.filter) << " integer " << c.integer;
  }
}

TEST(SdlWindow, DrawingIsShownOnceForEachTurnOfTheEventLoop) {
  START_OR_SKIP(sdl, SdlOptions{});
  ASSERT_TRUE(sdl->OpenMainWindow(320, 240, 100, 100, "qelta test"));
  const int opened = sdl->frames;
  // A page of 100 glyphs, each presented on its own.
  const Picture picture = Stripes(320, 240);
  for (int glyph = 0; glyph < 100; ++glyph) {
    const int x = (glyph % 20) * 16, y = (glyph / 20) * 48;
    sdl->Present(picture, Rect{x, y, x + 16, y + 48});
  }
  EXPECT_EQ(sdl->frames, opened);  // a drawing operation never waits for the display
  // The window shows it once the engine waits for its events: at the latest right after the
  // next tick, once however many operations drew.
  int turns = 0;
  for (bool ticked = false; !ticked; ++turns) ticked = sdl->WaitEvent().kind == PlatformEvent::Tick;
  sdl->WaitEvent();  // the turn after the tick's work
  ++turns;
  EXPECT_GE(sdl->frames, opened + 1);
  EXPECT_LE(sdl->frames, opened + turns);
  const int shown_frames = sdl->frames;
  Picture shown;
  ASSERT_TRUE(sdl->ReadBackFrame(&shown));
  EXPECT_EQ(shown.pixels, picture.pixels);
  EXPECT_EQ(sdl->presented().pixels, picture.pixels);
  EXPECT_EQ(sdl->frames, shown_frames);  // reading back shows nothing
}

TEST(SdlWindow, AWindowTooLargeForTheDisplayIsMadeToFitAndSaysSoOnce) {
  START_OR_SKIP(sdl, SdlOptions{});
  SDL_Rect usable;
  ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &usable), 0);
  testing::internal::CaptureStderr();
  ASSERT_TRUE(sdl->OpenMainWindow(800, 600, 1000, 1000, "qelta test"));  // 8000 x 6000
  sdl->SetScale(1000, 1000);
  sdl->SetScale(900, 900);
  const std::string said = testing::internal::GetCapturedStderr();
  const ScreenFit fit = sdl->Fit();
  EXPECT_LE(fit.window_width, usable.w);
  EXPECT_LE(fit.window_height, usable.h);
  EXPECT_NEAR(double(fit.window_width) / fit.window_height, 800.0 / 600.0, 0.01);
  const size_t first = said.find("does not fit the display");
  EXPECT_NE(first, std::string::npos) << said;
  EXPECT_EQ(said.find("does not fit the display", first + 1), std::string::npos) << said;
}

TEST(SdlWindow, AWindowSmallerThanTheGameScreenStaysSmall) {
  START_OR_SKIP(sdl, SdlOptions{});
  ASSERT_TRUE(sdl->OpenMainWindow(800, 600, 50, 50, "qelta test"));
  ScreenFit fit = sdl->Fit();
  EXPECT_EQ(fit.window_width, 400);
  EXPECT_EQ(fit.window_height, 300);
  // The engine's scale stays 100 below the game size; hearing it again changes nothing.
  sdl->SetScale(100, 100);
  fit = sdl->Fit();
  EXPECT_EQ(fit.window_width, 400);
  EXPECT_EQ(fit.window_height, 300);
}

}  // namespace
}  // namespace qelta::test
#endif  // QELTA_HAVE_SDL
