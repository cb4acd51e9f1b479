// --font FACE=FILE reaches the font library: the face the games ask for is read from FILE.
#include <gtest/gtest.h>

#include <unistd.h>

#include "support/asm.h"
#include "support/fixture_game.h"

namespace qelta::test {
namespace {

constexpr const char* kMincho = "/usr/share/fonts/opentype/ipafont-mincho/ipam.ttf";

TEST(FontOption, TheFaceIsReadFromTheGivenFile) {
  if (::access(kMincho, R_OK) != 0) GTEST_SKIP() << "the IPA fonts are not installed";
  // The four runs share one game directory and differ only in font options and script, so unequal
  // screenshot files come from the text.
  FixtureGame game;
  game.WriteDefaultConfig();
  game.WriteScript("INIT.SO4", Asm("_mes_area 0, 0, 0, 800, 600\n_mes 0, \"永遠の風景\"\n_end\n"));
  // Font options go before the executable path. The result is the whole screenshot file, so
  // comparisons are byte for byte.
  auto shot = [&](const std::vector<std::string>& font_options, const std::string& name) {
    std::vector<std::string> args = {"--headless", "--screenshot", game.dir / name};
    args.insert(args.end(), font_options.begin(), font_options.end());
    args.push_back(game.exe);
    const ProcessResult r = RunQelta(args);
    EXPECT_EQ(r.exit_status, 0) << r.output;
    return ReadFile(game.dir / name);
  };
  const std::string gothic = shot({}, "gothic.png");
  const std::string mincho = shot({"--font", std::string("ＭＳ ゴシック=") + kMincho}, "mincho.png");
  const std::string missing = shot({"--font", "ＭＳ ゴシック=/nonexistent/font.ttf"}, "missing.png");
  // With the message gone from the script, this shot is the baseline that shows no text. The three
  // text shots must be taken before the script is overwritten.
  game.WriteScript("INIT.SO4", Asm("_end\n"));
  const std::string blank = shot({}, "blank.png");
  EXPECT_NE(gothic, blank);
  EXPECT_NE(mincho, gothic);
  EXPECT_EQ(missing, blank) << "a face that cannot be opened draws nothing";
}

}  // namespace
}  // namespace qelta::test
