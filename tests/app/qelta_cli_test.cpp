// The qelta command line, run as players and tests run it.
#include <gtest/gtest.h>

#include "platform/posix/instance_lock.h"
#include "support/fixture_game.h"

namespace qelta::test {
namespace {

// _let R1, 7 ; _let R2, R1 * 6 ; _end
const std::vector<uint8_t> kLetScript = {
    0x00, 0x02, 18, 0, 0x02, 1, 0, 0, 0, 0x00, 0x01, 7, 0, 0, 0, 0x00,              // _let R1, 7
    0x00, 0x02, 24, 0, 0x02, 2, 0, 0, 0, 0x00, 0x02, 1, 0, 0, 0, 0x01, 6, 0, 0, 0, 0x88, 0x00,
    0, 0, 4, 0,                                                                     // _end
};
// _wait 100000 ; _end
const std::vector<uint8_t> kLongWait = {8, 0, 10, 0, 0x01, 0xA0, 0x86, 0x01, 0x00, 0x00, 0, 0, 4, 0};

// Passes the folder instead of the executable, so qelta has to find the game in it before it can
// run the script.
TEST(QeltaCommandLine, RunsTheGamesFirstScriptFromTheFolder) {
  FixtureGame game;
  game.WriteDefaultConfig();
  std::vector<uint8_t> image = kLetScript;
  image[1] = 0x02;  // (already op 512)
  game.WriteScript("init.so4", image);  // any case matches
  const std::string dump = game.dir / "regs.bin", log = game.dir / "log.txt";
  const ProcessResult r = RunQelta({"--headless", "--log", log, "--dump-registers", dump, game.dir.path()});
  EXPECT_EQ(r.exit_status, 0) << r.output;
  const std::string regs = ReadFile(dump);
  // 74096 registers of four bytes each. R1 starts at byte 4 and R2 at byte 8; their low bytes are
  // enough for 7 and 7 * 6 = 42.
  ASSERT_EQ(regs.size(), 74096u * 4);
  EXPECT_EQ(regs[4], 7);
  EXPECT_EQ(regs[8], 42);
  EXPECT_EQ(Lines(ReadFile(log)), std::vector<std::string>{"end\t1\tquit"});
  EXPECT_EQ(r.output, "");
}

// The script stores the time in R1 and R2 around a wait of 100. If headless time followed the
// machine's clock, the two dumps could differ from run to run; equal dumps and logs show that it
// does not.
TEST(QeltaCommandLine, HeadlessRunsAreRepeatable) {
  FixtureGame game;
  game.WriteDefaultConfig();
  // _get_time R1 ; _wait 100 ; _get_time R2 ; an undefined opcode ; _end
  game.WriteScript("INIT.SO4", {83, 0, 10, 0, 0x02, 1, 0, 0, 0, 0x00,
                                8, 0, 10, 0, 0x01, 100, 0, 0, 0, 0x00,
                                83, 0, 10, 0, 0x02, 2, 0, 0, 0, 0x00,
                                38, 0, 4, 0,
                                0, 0, 4, 0});
  std::string dumps[2], logs[2];
  for (int i = 0; i < 2; ++i) {
    // The index in both names keeps the second run from overwriting the first one's files before
    // they are compared.
    const std::string dump = game.dir / ("regs" + std::to_string(i)), log = game.dir / ("log" + std::to_string(i));
    const ProcessResult r = RunQelta({"--headless", "--log", log, "--dump-registers", dump, game.exe});
    ASSERT_EQ(r.exit_status, 0) << r.output;
    EXPECT_EQ(r.output, "");  // a warning that the script goes on after is no failure
    dumps[i] = ReadFile(dump);
    logs[i] = ReadFile(log);
  }
  EXPECT_EQ(dumps[0], dumps[1]);
  EXPECT_EQ(logs[0], logs[1]);
  // Both lines carry tick 4: once the wait is over, the script meets opcode 38, has its warning
  // answered with ok and reaches _end in the same tick.
  EXPECT_EQ(Lines(logs[0]), (std::vector<std::string>{
                                "box\t4\twarning\tok\tqelta test\t未定義命令です(38) (INIT.SO4)\tok",
                                "end\t4\tquit"}));
}

// The script waits for 100000, far longer than ten ticks allow, so the limit is what stops it.
TEST(QeltaCommandLine, TicksRunningOutEndWithStatus3) {
  FixtureGame game;
  game.WriteDefaultConfig();
  game.WriteScript("INIT.SO4", kLongWait);
  const std::string log = game.dir / "log.txt";
  const ProcessResult r = RunQelta({"--headless", "--ticks", "10", "--log", log, game.exe});
  EXPECT_EQ(r.exit_status, 3) << r.output;
  EXPECT_EQ(Lines(ReadFile(log)), std::vector<std::string>{"end\t10\tticks"});
}

// No script is written, so opening INIT.SO4 fails. The log shows the failure passing upwards, from
// the open to the load to the initialization, with a box for each, all at tick 0 before any script
// runs. Without --answers the retry box is answered with cancel, so the start gives up instead of
// trying again.
TEST(QeltaCommandLine, AMissingFirstScriptFailsTheStartWithStatus1) {
  FixtureGame game;
  game.WriteDefaultConfig();
  const std::string log = game.dir / "log.txt";
  const ProcessResult r = RunQelta({"--headless", "--log", log, game.exe});
  EXPECT_EQ(r.exit_status, 1) << r.output;
  const auto lines = Lines(ReadFile(log));
  // Stops the test here on a wrong count, since the checks below index the lines.
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "box\t0\twarning\tretrycancel\tqelta test\tINIT.SO4 が open できません (INIT.SO4)\tcancel");
  EXPECT_EQ(lines[1], "box\t0\twarning\tok\tqelta test\tINIT.SO4(so4 file) が読み込めません\tok");
  EXPECT_EQ(lines[2], "box\t0\twarning\tok\tqelta test\t初期化に失敗しました(InitNext)\tok");
  EXPECT_EQ(lines[3], "end\t0\tstartup-failed");
  // One line on stderr: the cause, and what gave up.
  EXPECT_EQ(r.output,
            "qelta: tick 0: start-up failed: INIT.SO4 が open できません (INIT.SO4); "
            "初期化に失敗しました(InitNext) (exit status 1)\n");
}

TEST(QeltaCommandLine, AScriptErrorIsNamedOnStderrAndInTheLog) {
  FixtureGame game;
  game.WriteDefaultConfig();
  // An instruction's length counts its own header of two bytes of opcode and two of length, as in
  // _end, whose whole encoding is 0, 0, 4, 0. A length of 2 would therefore end inside the header.
  game.WriteScript("INIT.SO4", {0x00, 0x02, 2, 0});  // a length below 4
  const std::string log = game.dir / "log.txt";
  const ProcessResult r = RunQelta({"--headless", "--log", log, game.exe});
  EXPECT_EQ(r.exit_status, 0) << r.output;  // the quit code, as after any stop
  const auto lines = Lines(ReadFile(log));
  ASSERT_EQ(lines.size(), 2u);
  // The exit status is 0 as for a normal quit, so a caller learns of the error only from this
  // reason or from stderr.
  EXPECT_EQ(lines[1], "end\t1\terror");
  EXPECT_EQ(r.output,
            "qelta: tick 1: stopped after an error: script error: instruction length 2 is below 4 "
            "(instruction _let op 512 at offset 0 of INIT.SO4) (INIT.SO4) (exit status 0)\n");
}

// The test process plays the first copy: it holds the lock that the game's config names while
// qelta starts, and qelta must leave with status 0 before its script runs.
TEST(QeltaCommandLine, ASecondInstanceEndsSilently) {
  FixtureGame game;
  // The process id keeps test runs going on at the same time from taking each other's lock.
  const std::string mutex = "QELTA_TEST_" + std::to_string(::getpid());
  game.WriteConfig({"t", "800", "600", "0", "0", "INIT.SO4", "EXE", "", "", "", "", "", "", "", "", "", "", "", mutex});
  game.WriteScript("INIT.SO4", kLetScript);
  // The test and qelta must arrive at the same path from the same name, or qelta would find its
  // lock free and run the script.
  const std::string lock = InstanceLockPath(mutex);
  auto held = LockFile(lock);
  ASSERT_TRUE(held);
  const std::string log = game.dir / "log.txt";
  const ProcessResult r = RunQelta({"--headless", "--log", log, game.exe});
  // The lock is held until qelta has finished; released earlier, it would let the second copy
  // start.
  held.reset();
  ::unlink(lock.c_str());
  EXPECT_EQ(r.exit_status, 0) << r.output;
  EXPECT_EQ(Lines(ReadFile(log)), std::vector<std::string>{"end\t0\tsecond-instance"});
  EXPECT_EQ(r.output, "qelta: tick 0: another copy of this game is running (it holds " + lock + ") (exit status 0)\n");

  // A lock that cannot be made is not taken for a running copy.
  const ProcessResult nowhere = RunQelta({"--headless", game.exe}, game.dir / "no-such-folder");
  EXPECT_EQ(nowhere.exit_status, 0);
  // The / binds tighter than the +, so the text sought ends with the missing folder and a slash;
  // the lock's file name after it is left open. The run still exits with 0, with only this message
  // to show for it.
  EXPECT_NE(nowhere.output.find("cannot create the single-instance lock " + game.dir / "no-such-folder/"),
            std::string::npos)
      << nowhere.output;
}

// Covers unknown options, missing or malformed arguments and games that do not exist. A word with
// one dash that matches a long option, such as -headless, is refused with a suggestion, while
// other unknown switches, such as -x, are only noted, as the next test shows. With -version before
// -x, the message is about -version.
TEST(QeltaCommandLine, BadCommandLinesEndWithStatus2) {
  struct Case {
    std::vector<std::string> args;
    std::string says;
  };
  for (const Case& c : std::vector<Case>{
           {{"--no-such-option"}, "unknown option --no-such-option"},
           {{"--ticks"}, "--ticks needs an argument"},
           {{"--ticks", "x"}, "--ticks needs a positive number"},
           {{"--shot", "12"}, "--shot needs TICK:FILE.png"},
           {{"--headless", "nonexistent/game/dir"}, "no game at nonexistent/game/dir"},
           {{"--headless", "/no/such/GAME.EXE"}, "no game at /no/such/GAME.EXE"},
           {{"--headless", "-dsn", "/no/such/"}, "no game at /no/such/"},
           {{"-headless"}, "unknown option -headless (did you mean --headless?)"},
           {{"-version", "-x"}, "unknown option -version (did you mean --version?)"},
           {{"--filter", "blurry"}, "--filter needs nearest, sharp or linear, not \"blurry\""},
           {{"--filter"}, "--filter needs an argument"},
           {{"--scale", "20"}, "--scale needs a percentage from 25 to 1000"},
       }) {
    const ProcessResult r = RunQelta(c.args);
    EXPECT_EQ(r.exit_status, 2) << c.args.back() << ": " << r.output;
    // Finding the text at position 0 checks only how the output begins; what follows is free.
    EXPECT_EQ(r.output.rfind("qelta: " + c.says, 0), 0u) << r.output;
  }
}

// The engine's own words: its switches begin with '-' or '/'; it knows only dsn and passes
// over the rest, as over words after the game (a relaunched copy gets /w, /d, /r, /f and /e).
TEST(QeltaCommandLine, TheEnginesSwitchesAndOtherWordsRunTheGame) {
  FixtureGame game;
  game.WriteDefaultConfig();
  game.WriteScript("INIT.SO4", kLetScript);
  struct Case {
    std::vector<std::string> words;
    std::string notes;  // on stderr
  };
  const std::string no_effect = " has no effect (of the engine's switches only -dsn does)\n";
  // In the first case no note is expected for any of the three words: dsn counts in either letter
  // case and also inside a longer switch such as -xdsnx.
  for (const Case& c : std::vector<Case>{
           {{"-dsn", "/DSN", "-xdsnx"}, ""},
           {{"-x"}, "qelta: the switch -x" + no_effect},
           {{game.exe, "/w12", "/dC:\\GAMES\\X\\RUN.EXE", "/e"},
            "qelta: the switch /w12" + no_effect + "qelta: the switch /dC:\\GAMES\\X\\RUN.EXE" + no_effect +
                "qelta: the switch /e" + no_effect},
           {{game.exe, "extra"}, "qelta: ignoring \"extra\": the game is " + game.exe + "\n"},
       }) {
    std::vector<std::string> args = {"--headless", "--log", game.dir / "log.txt"};
    args.insert(args.end(), c.words.begin(), c.words.end());
    // Cases that begin with the game test words after it; the others get the game appended, so
    // that each run has one.
    if (c.words.front() != game.exe) args.push_back(game.exe);
    const ProcessResult r = RunQelta(args);
    EXPECT_EQ(r.exit_status, 0) << c.words.front();
    EXPECT_EQ(r.output, c.notes) << c.words.front();
    // The cases share one log file, so comparing its whole text also shows that a run replaces the
    // log instead of adding to it.
    EXPECT_EQ(ReadFile(game.dir / "log.txt"), "end\t1\tquit\n") << c.words.front();
  }
}

TEST(QeltaCommandLine, HelpAndVersion) {
  const ProcessResult help = RunQelta({"--help"});
  EXPECT_EQ(help.exit_status, 0);
  for (const char* option : {"--headless", "--ticks", "--input", "--answers", "--log", "--dump-registers",
                             "--screenshot", "--shot", "-dsn", "--scale", "--filter", "--integer-scale"}) {
    EXPECT_NE(help.output.find(option), std::string::npos) << option;
  }
  const ProcessResult version = RunQelta({"--version"});
  EXPECT_EQ(version.exit_status, 0);
  // Only the start is compared, so the test holds for any version number.
  EXPECT_EQ(version.output.rfind("qelta ", 0), 0u);
}

}  // namespace
}  // namespace qelta::test
