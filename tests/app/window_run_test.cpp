// qelta with its window where nobody can see one: without a display it says what to do and
// ends; SDL's invisible driver runs the game only when asked for by name; a signal ends the
// run in order whatever the game does with the close box.
#if QELTA_HAVE_SDL
#include <gtest/gtest.h>

#include <cstdio>
#include <sys/wait.h>

#include "support/asm.h"
#include "support/fixture_game.h"

namespace qelta::test {
namespace {

// A game that waits for 100 s and has no menu hook, so the close box does nothing.
void WriteLongWait(FixtureGame& game) {
  game.WriteDefaultConfig();
  game.WriteScript("INIT.SO4", Asm("  _wait 100000\n  _end\n"));
}

TEST(QeltaWindow, WithoutADisplayItSaysWhatToDoInOneLineAndEnds) {
  FixtureGame game;
  WriteLongWait(game);
  const ProcessResult r = RunQelta({game.exe}, game.dir.path(), "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout -s KILL 60");
  EXPECT_EQ(r.exit_status, 1) << r.output;
  EXPECT_EQ(r.output.rfind("qelta: ", 0), 0u) << r.output;
  EXPECT_NE(r.output.find("--headless"), std::string::npos) << r.output;
  EXPECT_EQ(r.output.find('\n'), r.output.size() - 1) << r.output;
}

TEST(QeltaWindow, SdlsInvisibleDriverRunsTheGameWhenAskedForByName) {
  FixtureGame game;
  game.WriteDefaultConfig();
  game.WriteScript("INIT.SO4", Asm("  _let R1, 7\n  _let R2, R1 * 6\n  _end\n"));
  const std::string dump = game.dir / "regs.bin";
  // The display libraries SDL unloads leave memory behind that LeakSanitizer cannot attribute.
  const ProcessResult r = RunQelta({"--dump-registers", dump, game.exe}, game.dir.path(),
                                   "env SDL_VIDEODRIVER=offscreen ASAN_OPTIONS=\"$ASAN_OPTIONS:detect_leaks=0\" "
                                   "timeout -s KILL 60");
  EXPECT_EQ(r.exit_status, 0) << r.output;
  const std::string regs = ReadFile(dump);
  ASSERT_GT(regs.size(), 8u);
  EXPECT_EQ(regs[8], 42);
}

TEST(QeltaWindow, ATerminationSignalEndsTheRunInOrderThoughTheGameIgnoresTheCloseBox) {
  FixtureGame game;
  game.WriteDefaultConfig();
  // An unpacked first script runs with a note in the log: the sign that the run is under way.
  WriteFile(game.dir / "INIT.SO4", Asm("  _wait 100000\n  _end\n"));
  const std::string log = game.dir / "log.txt";
  // The signal goes to timeout, which hands it on to qelta; were it ignored, the run would end
  // by the timeout's KILL instead. (--foreground: otherwise timeout sends it to its whole
  // process group as well, and qelta takes the second signal as the order to end at once.)
  const std::string command =
      "XDG_RUNTIME_DIR='" + game.dir.path() + "' SDL_VIDEODRIVER=offscreen ASAN_OPTIONS=\"$ASAN_OPTIONS:detect_leaks=0\" "
      "timeout --foreground -s KILL 60 " + std::string(QELTA_BINARY_DIR) + "/qelta --log '" + log + "' '" + game.exe + "' & pid=$!; "
      "for i in $(seq 600); do grep -q '^note' '" + log + "' 2>/dev/null && break; sleep 0.05; done; "
      "kill -TERM $pid; wait $pid; echo \"status $?\"";
  FILE* p = ::popen(command.c_str(), "r");
  ASSERT_NE(p, nullptr);
  std::string output;
  char buffer[256];
  for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, p)) > 0;) output.append(buffer, n);
  ::pclose(p);
  EXPECT_NE(output.find("status 143"), std::string::npos) << output;
  const std::string text = ReadFile(log);
  ASSERT_GE(text.size(), 8u) << text;
  EXPECT_EQ(text.substr(text.size() - 8), "\tsignal\n") << text;
}

}  // namespace
}  // namespace qelta::test
#endif  // QELTA_HAVE_SDL
