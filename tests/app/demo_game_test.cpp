// The demo game, run headless to its end as the default game.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "image/png_file.h"
#include "support/fixture_game.h"

namespace qelta::test {
namespace {

// The player's clicks through the demo's click waits: one every 20 ticks in the middle of the
// screen; the first two at x (the left half answers the offer of a saved tour by loading it; the
// first click may only hurry the offer's text).
std::string Clicks(const TempDir& dir, int x = 400) {
  std::string text;
  for (int tick = 20; tick <= 400; tick += 20) {
    text += std::to_string(tick) + " click " + std::to_string(tick <= 40 ? x : 400) + " 300\n";
  }
  const std::string path = dir / ("clicks" + std::to_string(x) + ".txt");
  WriteFile(path, text);
  return path;
}

// A headless run of the demo that leaves nothing behind in the build: the game's data (its
// saved tour, its saved picture) go to the test's own folder unless the test names one, and a
// run that stops answering ends at a tick limit instead of hanging the suite.
ProcessResult RunDemo(std::vector<std::string> args, const std::string& dir) {
  auto has = [&](const char* option) {
    for (const std::string& a : args)
      if (a == option) return true;
    return false;
  };
  if (!has("--data-dir")) args.insert(args.begin(), {"--data-dir", dir + "/data"});
  if (!has("--ticks")) args.insert(args.begin(), {"--ticks", "4000"});
  return RunQelta(args, dir);
}

int32_t DumpedRegister(const std::string& dump, size_t index) {
  const std::string bytes = ReadFile(dump);
  int32_t v = 0;
  if (bytes.size() >= 4 * (index + 1)) std::memcpy(&v, bytes.data() + 4 * index, 4);
  return v;
}

TEST(DemoGame, RunsHeadlessToItsEndWithoutAMessage) {
  TempDir dir;
  const std::string log = dir / "log.txt", data = dir / "data";
  std::vector<std::string> args = {"--headless", "--input", Clicks(dir), "--log", log, "--data-dir", data};
  for (int tick = 40; tick <= 400; tick += 4) {
    args.push_back("--shot");
    args.push_back(std::to_string(tick) + ":" + (dir / ("shot" + std::to_string(tick) + ".png")));
  }
  const ProcessResult r = RunDemo(args, dir.path());
  ASSERT_EQ(r.exit_status, 0) << r.output;
  const std::string text = ReadFile(log);
  EXPECT_EQ(text.find("box\t"), std::string::npos) << text;
  EXPECT_EQ(text.rfind("end\t", 0), 0u) << text;
  EXPECT_NE(text.find("\tquit\n"), std::string::npos) << text;

  // The crest, a palette picture, was saved with the sky around it and loaded back beside it:
  // some shot shows the two side by side, the same pixel for pixel.
  EXPECT_EQ(ReadFile(data + "/SNAPSHOT.BMP").size(), 140u * 420 + 56);
  // The tour's state was saved, packed.
  EXPECT_EQ(ReadFile(data + "/DEMO.SAV").substr(0, 4), std::string("\x00\xFF\x80\x01", 4));
  int crest_shots = 0;
  for (int tick = 40; tick <= 400; tick += 4) {
    PngPicture shot;
    if (!ReadPngFile(dir / ("shot" + std::to_string(tick) + ".png"), shot)) continue;
    if (std::memcmp(shot.image.row(280) + 3 * 120, shot.image.row(280) + 3 * 50, 3) == 0) continue;  // no crest
    int differing = 0;
    for (int y = 210; y < 350; ++y)
      for (int x = 50; x < 190; ++x)
        differing += std::memcmp(shot.image.row(y) + 3 * x, shot.image.row(y) + 3 * (x + 170), 3) != 0;
    crest_shots += differing == 0;
  }
  EXPECT_GE(crest_shots, 1);
}

// The night scene, found among shots of every other tick: a blocking wipe has put in a sky with
// star sprites and constellation lines, a character stands in chips before a box tiled from
// chips, and the click-wait mark blinks while the box waits for its click.
TEST(DemoGame, TheNightSceneShowsChipsSpritesLinesAndABlinkingMark) {
  TempDir dir;
  std::vector<std::string> args = {"--headless", "--input", Clicks(dir), "--log", dir / "log.txt"};
  for (int tick = 40; tick <= 380; tick += 2) {
    args.push_back("--shot");
    args.push_back(std::to_string(tick) + ":" + (dir / ("shot" + std::to_string(tick) + ".png")));
  }
  const ProcessResult r = RunDemo(args, dir.path());
  ASSERT_EQ(r.exit_status, 0) << r.output;
  const std::string log = ReadFile(dir / "log.txt");
  EXPECT_EQ(log.find("box\t"), std::string::npos) << log;
  EXPECT_EQ(log.find("note\t"), std::string::npos) << log;  // no drawing program went wrong

  auto rgb = [](const PngPicture& png, int x, int y) {
    const uint8_t* p = png.image.row(y) + 3 * x;
    return std::to_string(p[2]) + "," + std::to_string(p[1]) + "," + std::to_string(p[0]);
  };
  std::map<std::string, int> mark_looks;
  int night_shots = 0;
  for (int tick = 40; tick <= 380; tick += 2) {
    PngPicture png;
    if (!ReadPngFile(dir / ("shot" + std::to_string(tick) + ".png"), png)) continue;
    // The box, by rows that the blinds of the way back replace at their first step.
    if (rgb(png, 121, 400) != "220,220,240" || rgb(png, 300, 512) != "40,50,110") continue;
    ++night_shots;
    EXPECT_EQ(rgb(png, 120, 90), "255,235,120") << tick;  // a star sprite
    EXPECT_EQ(rgb(png, 215, 72), "255,230,160") << tick;  // a constellation line
    EXPECT_EQ(rgb(png, 382, 380), "70,90,170") << tick;   // the body chip
    ++mark_looks[rgb(png, 653, 507)];
  }
  EXPECT_GE(night_shots, 4);
  EXPECT_EQ(mark_looks.count("255,220,90"), 1u);  // the mark shown ...
  EXPECT_EQ(mark_looks.count("40,50,110"), 1u);   // ... and hidden again
}

// The register that holds the answer to the demo's question.
int32_t Answer(const std::string& registers) {
  const size_t at = 300 * 4;
  if (registers.size() < at + 4) return -1;
  return static_cast<int32_t>(uint8_t(registers[at]) | uint8_t(registers[at + 1]) << 8 |
                              uint8_t(registers[at + 2]) << 16 | uint32_t(uint8_t(registers[at + 3])) << 24);
}

TEST(DemoGame, TheQuestionIsAnsweredWithTheKeyboardOrTheMouse) {
  // The clicks in the text panel leave the pointer off the choices: the first is current, Down
  // moves to the second, Enter picks it. A click on the list picks the item under it.
  struct Case {
    const char* after_the_talk;
    int32_t answer;
  } cases[] = {
      {"110 key DOWN\n111 key RETURN\n130 click 400 500\n", 2},
      {"110 key UP\n111 key SPACE\n130 click 400 500\n", 3},
      {"110 click 400 270\n130 click 400 500\n", 1},
      // The star beside the list is an icon item with the second answer: a click on it, or
      // Tab (which the text items alone would not leave), picks it.
      {"110 click 468 298\n130 click 400 500\n", 2},
      {"110 key TAB\n111 key RETURN\n130 click 400 500\n", 2},
  };
  for (const Case& c : cases) {
    TempDir dir;
    const std::string input = dir / "input.txt", log = dir / "log.txt", registers = dir / "registers.bin";
    // Clicks after the question answer the scenes that follow it, to the end of the tour.
    std::string rest;
    for (int tick = 150; tick <= 700; tick += 20) rest += std::to_string(tick) + " click 400 500\n";
    WriteFile(input, std::string("20 click 400 500\n40 click 400 500\n60 click 400 500\n80 click 400 500\n") +
                         c.after_the_talk + rest);
    const ProcessResult r =
        RunDemo({"--headless", "--input", input, "--log", log, "--dump-registers", registers}, dir.path());
    ASSERT_EQ(r.exit_status, 0) << r.output;
    EXPECT_EQ(Answer(ReadFile(registers)), c.answer) << c.after_the_talk;
    const std::string text = ReadFile(log);
    EXPECT_EQ(text.find("box\t"), std::string::npos) << text;
    EXPECT_NE(text.find("\tquit\n"), std::string::npos) << text;
  }
}

TEST(DemoGame, TheMenuBarAndTheRightButtonsPopupAreAnswered) {
  TempDir dir;
  const std::string input = dir / "input.txt", log = dir / "log.txt";
  WriteFile(input, std::string("30 click 700 100 right\n40 menu 1001\n50 menu 1002\n"));
  const ProcessResult r = RunDemo({"--headless", "--input", input, "--answers", "1101,ok", "--log", log}, dir.path());
  ASSERT_EQ(r.exit_status, 0) << r.output;
  EXPECT_EQ(ReadFile(log),
            "popup\t30\t月を隠す(&H)=1101, 月を出す(&S)=1102\t1101\n"
            "box\t41\tinformation\tok\tqelta demo\tqelta のデモです。\\n選択肢、メニュー、右クリックのポップアップもお試しください。\tok\n"
            "end\t50\tquit\n");
}

// The chimes, the tune and the disc's track are heard, and the music is faded out before the
// tour ends.
TEST(DemoGame, TheTourIsHeardAndItsMusicFadesOut) {
  TempDir dir;
  const std::string mix = dir / "mix.wav";
  const ProcessResult r = RunDemo({"--headless", "--input", Clicks(dir), "--audio-dump", mix}, dir.path());
  ASSERT_EQ(r.exit_status, 0) << r.output;
  const std::string wav = ReadFile(mix);
  ASSERT_GT(wav.size(), 44u);
  std::vector<int16_t> samples((wav.size() - 44) / 2);
  std::memcpy(samples.data(), wav.data() + 44, samples.size() * 2);
  int peak = 0;
  for (int16_t s : samples) peak = std::max(peak, std::abs(int(s)));
  EXPECT_GT(peak, 2000);
  // The last tenth of a second: the fade stopped the music and the last chime has rung out.
  for (size_t i = samples.size() - 2 * 4410; i < samples.size(); ++i) ASSERT_EQ(samples[i], 0) << i;
}

// The next start offers the saved game: a click on the left half loads it (the tour goes on
// from the saved state and says so: register 315), one on the right half starts anew.
TEST(DemoGame, TheNextStartOffersTheSavedTour) {
  TempDir dir;
  const std::string data = dir / "data", dump = dir / "registers.bin";
  auto tour = [&](int x) {
    const std::string log = dir / "log.txt";
    const ProcessResult r = RunDemo(
        {"--headless", "--input", Clicks(dir, x), "--log", log, "--data-dir", data, "--dump-registers", dump}, dir.path());
    EXPECT_EQ(r.exit_status, 0) << r.output;
    const std::string text = ReadFile(log);
    EXPECT_EQ(text.find("box\t"), std::string::npos) << text;
    EXPECT_NE(text.find("\tquit\n"), std::string::npos) << text;
    return DumpedRegister(dump, 315);
  };
  EXPECT_EQ(tour(400), 0) << "the first tour: nothing to load";
  const std::string saved = ReadFile(data + "/DEMO.SAV");
  ASSERT_FALSE(saved.empty());
  EXPECT_EQ(tour(200), 1) << "loaded";
  EXPECT_EQ(ReadFile(data + "/DEMO.SAV"), saved) << "a loaded tour does not save again";
  EXPECT_EQ(tour(400), 0) << "declined";
  EXPECT_EQ(DumpedRegister(dump, 311), 1) << "the offer was made";
}

TEST(DemoGame, AKeyEndsTheTourEarly) {
  TempDir dir;
  const std::string input = dir / "input.txt", log = dir / "log.txt";
  WriteFile(input, std::string("5 key ESCAPE\n"));
  const ProcessResult r = RunDemo({"--headless", "--input", input, "--log", log}, dir.path());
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
      const ProcessResult r = RunDemo(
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
  // The music stands beside the executable: the MIDI tune and the virtual disc's track.
  for (const char* music : {"THEME.MID", "track02.ogg"}) {
    std::filesystem::copy_file(std::string(QELTA_BINARY_DIR) + "/demo/" + music, dir / music);
  }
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
