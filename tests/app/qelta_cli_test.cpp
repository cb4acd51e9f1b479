// The qelta command line, run as players and tests run it.
#include <gtest/gtest.h>

#include "host/instance_lock.h"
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

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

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
  ASSERT_EQ(regs.size(), 74096u * 4);
  EXPECT_EQ(regs[4], 7);
  EXPECT_EQ(regs[8], 42);
  EXPECT_EQ(Lines(ReadFile(log)), std::vector<std::string>{"end\t1\tquit"});
}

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
    const std::string dump = game.dir / ("regs" + std::to_string(i)), log = game.dir / ("log" + std::to_string(i));
    const ProcessResult r = RunQelta({"--headless", "--log", log, "--dump-registers", dump, game.exe});
    ASSERT_EQ(r.exit_status, 0) << r.output;
    dumps[i] = ReadFile(dump);
    logs[i] = ReadFile(log);
  }
  EXPECT_EQ(dumps[0], dumps[1]);
  EXPECT_EQ(logs[0], logs[1]);
  EXPECT_EQ(Lines(logs[0]), (std::vector<std::string>{
                                "box\t4\twarning\tok\tqelta test\t未定義命令です(38) (INIT.SO4)\tok",
                                "end\t4\tquit"}));
}

TEST(QeltaCommandLine, TicksRunningOutEndWithStatus3) {
  FixtureGame game;
  game.WriteDefaultConfig();
  game.WriteScript("INIT.SO4", kLongWait);
  const std::string log = game.dir / "log.txt";
  const ProcessResult r = RunQelta({"--headless", "--ticks", "10", "--log", log, game.exe});
  EXPECT_EQ(r.exit_status, 3) << r.output;
  EXPECT_EQ(Lines(ReadFile(log)), std::vector<std::string>{"end\t10\tticks"});
}

TEST(QeltaCommandLine, AMissingFirstScriptFailsTheStartWithStatus1) {
  FixtureGame game;
  game.WriteDefaultConfig();
  const std::string log = game.dir / "log.txt";
  const ProcessResult r = RunQelta({"--headless", "--log", log, game.exe});
  EXPECT_EQ(r.exit_status, 1) << r.output;
  const auto lines = Lines(ReadFile(log));
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "box\t0\twarning\tretrycancel\tqelta test\tINIT.SO4 が open できません (INIT.SO4)\tcancel");
  EXPECT_EQ(lines[1], "box\t0\twarning\tok\tqelta test\tINIT.SO4(so4 file) が読み込めません\tok");
  EXPECT_EQ(lines[2], "box\t0\twarning\tok\tqelta test\t初期化に失敗しました(InitNext)\tok");
  EXPECT_EQ(lines[3], "end\t0\tstartup-failed");
}

TEST(QeltaCommandLine, ASecondInstanceEndsSilently) {
  FixtureGame game;
  const std::string mutex = "QELTA_TEST_" + std::to_string(::getpid());
  game.WriteConfig({"t", "800", "600", "0", "0", "INIT.SO4", "EXE", "", "", "", "", "", "", "", "", "", "", "", mutex});
  game.WriteScript("INIT.SO4", kLetScript);
  const std::string lock = InstanceLockPath(mutex);
  const int held = AcquireInstanceLock(lock);
  ASSERT_GE(held, 0);
  const std::string log = game.dir / "log.txt";
  const ProcessResult r = RunQelta({"--headless", "--log", log, game.exe});
  ReleaseInstanceLock(held);
  ::unlink(lock.c_str());
  EXPECT_EQ(r.exit_status, 0) << r.output;
  EXPECT_EQ(Lines(ReadFile(log)), std::vector<std::string>{"end\t0\tsecond-instance"});
}

TEST(QeltaCommandLine, BadCommandLinesEndWithStatus2) {
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--no-such-option"}, {"--ticks"}, {"--ticks", "x"}, {"--shot", "12"}, {"--headless", "nonexistent/game/dir"},
           {"--filter", "blurry"}, {"--filter"}, {"--scale", "20"}}) {
    const ProcessResult r = RunQelta(args);
    EXPECT_EQ(r.exit_status, 2) << args[0] << ": " << r.output;
    EXPECT_NE(r.output.find("qelta: "), std::string::npos);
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
  EXPECT_EQ(version.output.rfind("qelta ", 0), 0u);
}

}  // namespace
}  // namespace qelta::test
