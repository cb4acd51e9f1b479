// --shot TICK:FILE and --screenshot record the picture as presented: a shot at the end of its
// tick, a shot of a tick that never came and the screenshot at the end, drawing that was not
// presented left out.
#include <gtest/gtest.h>

#include "image/png_file.h"
#include "support/asm.h"
#include "support/fixture_game.h"

namespace qelta::test {
namespace {

// The colour (0x00RRGGBB) of a PNG file's top-left pixel, or a note of what went wrong.
std::string Colour(const std::string& path) {
  PngPicture png;
  std::string why;
  if (!ReadPngFile(path, png, &why)) return why;
  if (png.image.bits != 24 || png.image.width != 800 || png.image.height != 600) return "not an 800x600 RGB picture";
  const uint8_t* p = png.image.row(0);
  char text[16];
  std::snprintf(text, sizeof text, "%06X", p[2] << 16 | p[1] << 8 | p[0]);
  return text;
}

TEST(Screenshots, ShotsRecordThePresentedPictureAtTheEndOfTheirTick) {
  FixtureGame game;
  game.WriteDefaultConfig();
  // Red during the first ticks, then blue; green at the end is drawn without presenting.
  game.WriteScript("INIT.SO4", Asm(R"(
      _set_window_color 0, 24
      _cls_rgb 0, 0x0000FF, 0, 0, 0, 800, 600
      _wait 300
      _cls_rgb 0, 0xFF0000, 0, 0, 0, 800, 600
      _wait 300
      _cls_rgb_quiet 0, 0x00FF00, 0, 0, 0, 800, 600
      _end
  )"));
  const std::string red = game.dir / "red.png", blue = game.dir / "blue.png", late = game.dir / "late.png",
                    end = game.dir / "end.png", also_red = game.dir / "also-red.png";
  const ProcessResult r = RunQelta({"--headless", "--shot", "2:" + red, "--shot", "9:" + blue, "--shot",
                                    "100000:" + late, "--shot", "0:" + also_red, "--shot",
                                    "2:" + game.dir / "no-such-folder/x.png", "--screenshot", end, game.exe});
  EXPECT_EQ(r.exit_status, 0) << r.output;
  EXPECT_NE(r.output.find("no-such-folder/x.png"), std::string::npos) << r.output;  // said, and the rest written
  EXPECT_EQ(Colour(red), "FF0000");
  EXPECT_EQ(Colour(blue), "0000FF");
  EXPECT_EQ(Colour(late), "0000FF");
  EXPECT_EQ(Colour(end), "0000FF");
  // Before the first tick the screen is still as start-up left it.
  EXPECT_EQ(Colour(also_red), "000000");
}

}  // namespace
}  // namespace qelta::test
