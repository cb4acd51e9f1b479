// How headless runs end when the script does not: waiting for input that will not come, or a
// signal.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <thread>

#include "support/asm.h"
#include "support/fixture_game.h"

// Runs small assembled scripts headless and checks how each run stops: by exit status, by the
// reason in the log's end line and by what reaches stderr. The table and tick-limit tests use
// RunQelta, which hands back a finished run. The signal test needs the process id of a game still
// running, so it starts one with SpawnQelta, polls the log until the script is under way, signals
// it and then reads what the shutdown wrote. The environ declared here gives that spawned process
// the test's environment.
extern char** environ;

namespace qelta::test {
namespace {

// Sets waits that nothing can end beside the same waits with a way out: a click, the skip flag, a
// release or a timer event. In the timer case no click ever comes, but each entry of the handler
// adds 1 to R1, and the fifth jumps to _end, so the run quits with status 0.
TEST(HeadlessEnd, AWaitThatOnlyInputCanEndEndsTheRunWhenNoInputIsLeft) {
  struct Case {
    const char* what;
    const char* script;
    const char* input;
    int exit_status;
    const char* reason;
    const char* says;  // on stderr; empty: nothing
  };
  const Case cases[] = {
      {"a click wait", "_wait_click 0\n_end", "", 3, "idle",
       "qelta: tick 1: the script waits for a click (wait mode 6), no timer event is set and no scripted input "
       "is left (exit status 3)\n"},
      {"a click wait that a click ends", "_wait_click 0\n_end", "3 click 10 10", 0, "quit", ""},
      {"the skip-waits flag ends a click wait", "_skip_wait_on\n_wait_click 0\n_end", "", 0, "quit", ""},
      {"a timer event may move the script on",
       "_timer_interval 0\n_timer_event tick\n_wait_click 0\n_end\n"
       "tick: _let R1, R1 + 1\n_if_goto done, R1 == 5\n_return_event\ndone: _end",
       "", 0, "quit", ""},
      {"a release wait while a button is held", "_wait_release\n_end", "1 down 10 10", 3, "idle",
       "qelta: tick 1: the script waits for held keys and buttons to be released (wait mode 14), no timer "
       "event is set and no scripted input is left (exit status 3)\n"},
      {"a release wait after the button is up", "_wait_release\n_end", "1 click 10 10", 0, "quit", ""},
  };
  for (const Case& c : cases) {
    FixtureGame game;
    game.WriteDefaultConfig();
    game.WriteScript("INIT.SO4", Asm(c.script));
    // Written even when the case has no events, so that --input names an existing file in each
    // run.
    WriteFile(game.dir / "input.txt", std::string(c.input));
    const std::string log = game.dir / "log.txt";
    const ProcessResult r = RunQelta({"--headless", "--input", game.dir / "input.txt", "--log", log, game.exe});
    EXPECT_EQ(r.exit_status, c.exit_status) << c.what << ": " << r.output;
    EXPECT_EQ(r.output, c.says) << c.what;
    const std::string text = ReadFile(log);
    EXPECT_NE(text.find(std::string("\t") + c.reason + "\n"), std::string::npos) << c.what << ": " << text;
  }
}

// The click wait is the one that ends as idle at tick 1 above, but here the run has a tick limit
// and no --input, and it lasts the full 20 ticks. Both endings give status 3; the reason in the
// log tells them apart.
TEST(HeadlessEnd, TicksStillRunOutInAWaitThatOnlyInputCanEnd) {
  FixtureGame game;
  game.WriteDefaultConfig();
  game.WriteScript("INIT.SO4", Asm("_wait_click 0\n_end"));
  const std::string log = game.dir / "log.txt";
  const ProcessResult r = RunQelta({"--headless", "--ticks", "20", "--log", log, game.exe});
  EXPECT_EQ(r.exit_status, 3);
  EXPECT_EQ(r.output, "");
  EXPECT_EQ(ReadFile(log), "end\t20\tticks\n");
}

// Starts qelta with stdout and stderr into a file; returns its process id.
pid_t SpawnQelta(const std::vector<std::string>& args, const std::string& output) {
  std::vector<std::string> argv = {std::string(QELTA_BINARY_DIR) + "/qelta"};
  argv.insert(argv.end(), args.begin(), args.end());
  // These pointers reach into the strings of argv, so argv must not change or go away before the
  // spawn.
  std::vector<char*> pointers;
  for (auto& a : argv) pointers.push_back(a.data());
  pointers.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  // Actions run in the order they were added: descriptor 1 must already be the file when it is
  // copied to 2.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = -1;
  // posix_spawn returns an error number on failure; the -1 set here is what the caller's check for
  // a positive id catches.
  if (posix_spawn(&pid, pointers[0], &actions, nullptr, pointers.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

TEST(HeadlessEnd, SigintAndSigtermEndTheRunThroughTheShutdown) {
  for (const int signal : {SIGINT, SIGTERM}) {
    FixtureGame game;
    game.WriteDefaultConfig();
    // An undefined opcode's warning shows in the log once the script runs.
    game.WriteScript("INIT.SO4", Asm("_let R1, 7\n.insn 38\nforever: _goto forever"));
    const std::string log = game.dir / "log.txt", dump = game.dir / "regs.bin", shot = game.dir / "end.png",
                      late = game.dir / "late.png", output = game.dir / "output.txt";
    // The --shot tick is far beyond what the run reaches before the signal, so late.png can only
    // come from the shutdown.
    const pid_t pid = SpawnQelta({"--headless", "--log", log, "--dump-registers", dump, "--screenshot", shot,
                                  "--shot", "99999999:" + late, game.exe},
                                 output);
    ASSERT_GT(pid, 0);
    // Waits at most 2000 times 10 ms, about 20 seconds. The warning's box line shows that _let has
    // run and the endless loop is next.
    for (int i = 0; i < 2000 && ReadFile(log).find("box\t") == std::string::npos; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_NE(ReadFile(log).find("box\t"), std::string::npos);
    ::kill(pid, signal);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // A process killed by the signal's default action would fail here; the run must catch it and
    // exit by itself.
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 128 + signal);
    const std::string text = ReadFile(log);
    // The leading newline requires a line before the end line, which the warning's box supplies.
    const size_t end = text.rfind("\nend\t");
    ASSERT_NE(end, std::string::npos) << text;
    EXPECT_EQ(text.substr(text.size() - 8), "\tsignal\n") << text;
    const std::string regs = ReadFile(dump);
    ASSERT_EQ(regs.size(), 74096u * 4);
    // Registers are four bytes each, low byte first, so byte 4 is the low byte of R1.
    EXPECT_EQ(regs[4], 7);
    EXPECT_GT(ReadFile(shot).size(), 100u);
    EXPECT_GT(ReadFile(late).size(), 100u);
    EXPECT_NE(ReadFile(output).find(signal == SIGINT ? ": SIGINT (exit status 130)" : ": SIGTERM (exit status 143)"),
              std::string::npos)
        << ReadFile(output);
  }
}

}  // namespace
}  // namespace qelta::test
