#include <gtest/gtest.h>

#include <thread>

#include "host/exit_command.h"
#include "support/fixture_game.h"

namespace qelta::test {
namespace {

TEST(ExitCommand, StartsTheProgramInItsFolderWithoutAShell) {
  TempDir dir;
  // The words are passed as they are: no shell expands or redirects them.
  ASSERT_TRUE(StartExitCommand("touch \"made by exit command\" '$HOME' ;x", dir.path()));
  for (int i = 0; i < 200 && !std::filesystem::exists(dir / "made by exit command"); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_TRUE(std::filesystem::exists(dir / "made by exit command"));
  EXPECT_TRUE(std::filesystem::exists(dir / "'$HOME'"));
  EXPECT_TRUE(std::filesystem::exists(dir / ";x"));
}

TEST(ExitCommand, AProgramThatCannotStartIsAFailure) {
  EXPECT_FALSE(StartExitCommand("/nonexistent/program --flag", ""));
  EXPECT_FALSE(StartExitCommand("   ", ""));
}

}  // namespace
}  // namespace qelta::test
