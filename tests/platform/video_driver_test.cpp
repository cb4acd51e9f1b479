// Which of SDL's video drivers mean that nobody can see the window.
#if QELTA_HAVE_SDL
#include <gtest/gtest.h>

#include "platform/sdl/video_driver.h"

namespace qelta::test {
namespace {

TEST(VideoDriver, DriversThatDrawNowhereCountOnlyWhenAskedFor) {
  struct Case {
    const char* driver;
    const char* requested;
    bool shows_nothing;
  };
  const Case cases[] = {
      {"offscreen", nullptr, true},  // SDL's fallback without a display
      {"dummy", "", true},
      {"offscreen", "offscreen", false},
      {"dummy", "DUMMY", false},
      {"offscreen", "x11,offscreen", false},
      {"offscreen", "wayland, offscreen ", false},
      {"offscreen", "x11", true},  // asked for another driver, got this one
      {"offscreen", "offscreenx", true},
      {"offscreen", ",,", true},
      {"x11", nullptr, false},
      {"wayland", "offscreen", false},
      {"KMSDRM", nullptr, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(VideoDriverShowsNothing(c.driver, c.requested), c.shows_nothing)
        << c.driver << " / " << (c.requested ? c.requested : "(unset)");
  }
}

}  // namespace
}  // namespace qelta::test
#endif  // QELTA_HAVE_SDL
