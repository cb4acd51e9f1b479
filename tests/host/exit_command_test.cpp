#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "host/exit_command.h"
#include "platform/headless/headless_backend.h"
#include "platform/posix/posix_processes.h"
#include "support/engine_harness.h"
#include "support/fixture_game.h"

namespace qelta::test {
namespace {

TEST(ExitCommand, StartsTheProgramInItsFolderWithoutAShell) {
  TempDir dir;
  PosixProcesses processes;
  // The words are passed as they are: no shell expands or redirects them.
  ASSERT_TRUE(StartExitCommand(processes, "touch \"made by exit command\" '$HOME' ;x", dir.path()));
  // touch makes its files one after the other: wait for the last one.
  for (int i = 0; i < 500 && !std::filesystem::exists(dir / ";x"); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(std::filesystem::exists(dir / "made by exit command"));
  EXPECT_TRUE(std::filesystem::exists(dir / "'$HOME'"));
  EXPECT_TRUE(std::filesystem::exists(dir / ";x"));
}

TEST(ExitCommand, CommandLinesSplitAsWindowsProgramsSplitThem) {
  struct Case {
    const char* line;
    std::vector<std::string> words;
  } cases[] = {
      {"prog a b", {"prog", "a", "b"}},
      {"  prog\t a  ", {"prog", "a"}},
      {"\"C:\\Program Files\\x.exe\" /s", {"C:\\Program Files\\x.exe", "/s"}},
      {"C:\\dir\\x.exe \"a b\"", {"C:\\dir\\x.exe", "a b"}},
      {"p a\\\\b", {"p", "a\\\\b"}},           // backslashes before no quote stay
      {"p a\\\\\"b c\"", {"p", "a\\b c"}},         // two before a quote: one, and the quote groups
      {"p a\\\"b", {"p", "a\"b"}},                // one before a quote: the quote itself
      {"p \"a\"\"b\"", {"p", "a\"b"}},             // a doubled quote inside quotes
      {"p \"\"", {"p", ""}},                        // an empty word in quotes
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(SplitWindowsCommandLine(c.line), c.words) << c.line;
}

TEST(ExitCommand, AProgramThatCannotStartIsAFailure) {
  PosixProcesses processes;
  EXPECT_FALSE(StartExitCommand(processes, "/nonexistent/program --flag", ""));
  EXPECT_FALSE(StartExitCommand(processes, "   ", ""));
}

TEST(ExitCommand, AHeadlessRunLogsTheStartInsteadOfStartingIt) {
  TempDir dir;
  HeadlessBackend backend;
  MemoryLog log;
  const Platform platform = backend.platform(&log);
  ASSERT_TRUE(StartExitCommand(*platform.processes, "touch \"new file\" second", dir.path()));
  // Words are quoted where they hold a blank, so the line tells the arguments apart.
  EXPECT_EQ(log.lines, std::vector<std::string>{"spawn\t0\ttouch\t\"new file\" second\t" + dir.path()});
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(std::filesystem::exists(dir / "new file"));
}

}  // namespace
}  // namespace qelta::test
