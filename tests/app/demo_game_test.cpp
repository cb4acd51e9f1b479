// The demo game, run headless to its end as the default game.
#include <gtest/gtest.h>

#include <cstring>

#include "image/png_file.h"
#include "support/fixture_game.h"

namespace qelta::test {
namespace {

// The player's clicks through the demo's click waits: one every 20 ticks, at x (the middle of
// the screen, or the left half).
std::string Clicks(const TempDir& dir, int x = 400) {
  std::string text;
  for (int tick = 20; tick <= 400; tick += 20) text += std::to_string(tick) + " click " + std::to_string(x) + " 300\n";
  const std::string path = dir / ("clicks" + std::to_string(x) + ".txt");
  WriteFile(path, text);
  return path;
}

int32_t DumpedRegister(const std::string& dump, size_t index) {
  const std::string bytes = ReadFile(dump);
  int32_t v = 0;
  if (bytes.size() >= 4 * (index + 1)) std::memcpy(&v, bytes.data() + 4 * index, 4);
  return v;
}

TEST(DemoGame, RunsHeadlessToItsEndWithoutAMessage) {
  TempDir dir;
  const std::string log = dir / "log.txt", shot = dir / "end.png", data = dir / "data";
  const ProcessResult r = RunQelta(
      {"--headless", "--input", Clicks(dir), "--log", log, "--screenshot", shot, "--data-dir", data}, dir.path());
  ASSERT_EQ(r.exit_status, 0) << r.output;
  const std::string text = ReadFile(log);
  EXPECT_EQ(text.find("box\t"), std::string::npos) << text;
  EXPECT_EQ(text.rfind("end\t", 0), 0u) << text;
  EXPECT_NE(text.find("\tquit\n"), std::string::npos) << text;

  // The crest, a palette picture, was saved with the sky around it and loaded back beside it.
  EXPECT_EQ(ReadFile(data + "/SNAPSHOT.BMP").size(), 140u * 420 + 56);
  // The tour's state was saved, packed.
  EXPECT_EQ(ReadFile(data + "/DEMO.SAV").substr(0, 4), std::string("\x00\xFF\x80\x01", 4));
  PngPicture end;
  ASSERT_TRUE(ReadPngFile(shot, end));
  int differing = 0;
  for (int y = 210; y < 350; ++y)
    for (int x = 50; x < 190; ++x)
      differing += std::memcmp(end.image.row(y) + 3 * x, end.image.row(y) + 3 * (x + 170), 3) != 0;
  EXPECT_EQ(differing, 0);
  EXPECT_NE(std::memcmp(end.image.row(280) + 3 * 120, end.image.row(280) + 3 * 50, 3), 0) << "the crest is there";
}

// The next start offers the saved game: a click on the left half loads it (the tour goes on
// from the saved state and says so: register 305), one on the right half starts anew.
TEST(DemoGame, TheNextStartOffersTheSavedTour) {
  TempDir dir;
  const std::string data = dir / "data", dump = dir / "registers.bin";
  auto tour = [&](int x) {
    const std::string log = dir / "log.txt";
    const ProcessResult r = RunQelta(
        {"--headless", "--input", Clicks(dir, x), "--log", log, "--data-dir", data, "--dump-registers", dump}, dir.path());
    EXPECT_EQ(r.exit_status, 0) << r.output;
    const std::string text = ReadFile(log);
    EXPECT_EQ(text.find("box\t"), std::string::npos) << text;
    EXPECT_NE(text.find("\tquit\n"), std::string::npos) << text;
    return DumpedRegister(dump, 305);
  };
  EXPECT_EQ(tour(400), 0) << "the first tour: nothing to load";
  const std::string saved = ReadFile(data + "/DEMO.SAV");
  ASSERT_FALSE(saved.empty());
  EXPECT_EQ(tour(200), 1) << "loaded";
  EXPECT_EQ(ReadFile(data + "/DEMO.SAV"), saved) << "a loaded tour does not save again";
  EXPECT_EQ(tour(400), 0) << "declined";
  EXPECT_EQ(DumpedRegister(dump, 301), 1) << "the offer was made";
}

TEST(DemoGame, AKeyEndsTheTourEarly) {
  TempDir dir;
  const std::string input = dir / "input.txt", log = dir / "log.txt";
  WriteFile(input, std::string("5 key ESCAPE\n"));
  const ProcessResult r = RunQelta({"--headless", "--input", input, "--log", log}, dir.path());
  ASSERT_EQ(r.exit_status, 0) << r.output;
  EXPECT_EQ(ReadFile(log), "end\t5\tquit\n");
}

// The timer event is entered on every odd tick, so a close that arrives just before one runs the
// timer's handler inside the close handler; both lie in the first script while a called file
// (the scene at tick 15, the text at tick 151) is the one interrupted.
TEST(DemoGame, ClosingItWhileTheTimerEventIsDueEndsTheTourQuietly) {
  for (int tick : {15, 151}) {
    for (const char* event : {"close", "key ESCAPE", "key RETURN", "key SPACE"}) {
      SCOPED_TRACE(std::to_string(tick) + " " + event);
      TempDir dir;
      const std::string input = dir / "input.txt", log = dir / "log.txt";
      WriteFile(input, std::to_string(tick) + " " + event + "\n");
      const ProcessResult r = RunQelta(
          {"--headless", "--ticks", "400", "--input", input, "--log", log, "--answers", "ok"}, dir.path());
      EXPECT_EQ(r.exit_status, 0) << r.output;
      const std::string text = ReadFile(log);
      EXPECT_EQ(text.find("box\t"), std::string::npos) << text;
      // The timer's handler runs first; the close handler ends the tour in the next tick.
      EXPECT_EQ(text, "end\t" + std::to_string(tick + 1) + "\tquit\n");
    }
  }
}

}  // namespace
}  // namespace qelta::test

namespace qelta::test {
namespace {

TEST(DemoGame, AFolderRunsTheExecutableThatCarriesTheArchive) {
  TempDir dir;
  std::filesystem::copy_file(std::string(QELTA_BINARY_DIR) + "/demo/DEMO.EXE", dir / "DEMO.EXE");
  std::filesystem::copy_file(std::string(QELTA_BINARY_DIR) + "/demo/DEMO.cfg", dir / "DEMO.cfg");
  WriteFile(dir / "SETUP.EXE", std::string("MZ an installer without an archive"));
  const std::string log = dir / "log.txt";
  const ProcessResult r = RunQelta({"--headless", "--input", Clicks(dir), "--log", log, dir.path()}, dir.path());
  ASSERT_EQ(r.exit_status, 0) << r.output;
  EXPECT_EQ(ReadFile(log).find("box\t"), std::string::npos);

  WriteFile(dir / "OTHER.EXE", ReadFile(dir / "DEMO.EXE"));
  const ProcessResult two = RunQelta({"--headless", dir.path()}, dir.path());
  EXPECT_EQ(two.exit_status, 2);
  EXPECT_NE(two.output.find("more than one game executable"), std::string::npos) << two.output;
}

}  // namespace
}  // namespace qelta::test
