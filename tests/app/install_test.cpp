// `cmake --install` puts qelta, the tools, the demo game and a desktop entry into a prefix, and
// the installed qelta runs the installed demo game.
#include <gtest/gtest.h>
#include <unistd.h>

#include "support/fixture_game.h"

namespace qelta::test {
namespace {

TEST(Install, APrefixGetsTheProgramsTheDemoGameAndADesktopEntry) {
  TempDir dir;
  // A space in the prefix: the desktop entry must quote the path.
  const std::string prefix = dir / "my games";
  const ProcessResult install =
      RunProgram(QELTA_CMAKE_COMMAND, {"--install", QELTA_BINARY_DIR, "--prefix", prefix});
  ASSERT_EQ(install.exit_status, 0) << install.output;

  for (const char* program : {"qelta", "qelta-as", "qelta-arc", "qelta-img", "qelta-reg"}) {
    EXPECT_EQ(::access((prefix + "/bin/" + program).c_str(), X_OK), 0) << program;
  }
  EXPECT_EQ(ReadFile(prefix + "/share/qelta/demo/DEMO.EXE"), ReadFile(std::string(QELTA_BINARY_DIR) + "/demo/DEMO.EXE"));
  EXPECT_EQ(ReadFile(prefix + "/share/qelta/demo/DEMO.cfg"), ReadFile(std::string(QELTA_BINARY_DIR) + "/demo/DEMO.cfg"));

  const auto entry = Lines(ReadFile(prefix + "/share/applications/qelta.desktop"));
  ASSERT_FALSE(entry.empty());
  EXPECT_EQ(entry[0], "[Desktop Entry]");
  for (const std::string& line : {std::string("Type=Application"), std::string("Name=qelta"),
                                  "Exec=\"" + prefix + "/bin/qelta\" %f"}) {
    EXPECT_NE(std::find(entry.begin(), entry.end(), line), entry.end()) << line;
  }

  // Without a game, the installed qelta runs the installed demo, as the built one runs its own.
  std::string clicks;
  for (int tick = 20; tick <= 400; tick += 20) clicks += std::to_string(tick) + " click 400 300\n";
  WriteFile(dir / "clicks.txt", clicks);
  std::string logs[2], shots[2];
  const std::string programs[2] = {prefix + "/bin/qelta", std::string(QELTA_BINARY_DIR) + "/qelta"};
  for (int i = 0; i < 2; ++i) {
    const std::string log = dir / ("log" + std::to_string(i)), shot = dir / ("shot" + std::to_string(i) + ".png");
    // Each tour saves into a data folder of its own: a saved tour would be offered to the next.
    const ProcessResult r = RunProgram(programs[i],
                                       {"--headless", "--input", dir / "clicks.txt", "--log", log, "--screenshot", shot,
                                        "--data-dir", dir / ("data" + std::to_string(i))},
                                       dir.path());
    EXPECT_EQ(r.exit_status, 0) << programs[i] << ": " << r.output;
    EXPECT_EQ(r.output, "") << programs[i];
    logs[i] = ReadFile(log);
    shots[i] = ReadFile(shot);
  }
  EXPECT_NE(logs[0].find("\tquit\n"), std::string::npos) << logs[0];
  EXPECT_EQ(logs[0], logs[1]);
  EXPECT_EQ(shots[0], shots[1]);
}

}  // namespace
}  // namespace qelta::test
