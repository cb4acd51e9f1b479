// The driver: a reset engine runs a game exactly as a freshly made one, whatever the run
// before it left behind.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/driver.h"
#include "platform/headless/headless_backend.h"
#include "support/asm.h"
#include "support/engine_harness.h"

namespace qelta::test {
namespace {

// What one run leaves for comparison. The ticks and the first pixel come from the backend, the
// registers from the engine just as the run ends.
struct Outcome {
  RunResult result;
  std::vector<int32_t> registers;
  std::vector<std::string> log;
  uint64_t ticks = 0;
  uint32_t first_pixel = 0;
};

// Runs one script to its end. The log and tick count are taken whole from the objects passed in,
// so runs that are to be compared each need their own backend and log.
Outcome RunOn(Engine& e, HeadlessBackend& backend, MemoryLog& log, const std::string& source, bool reset) {
  // The reset also attaches the engine to the new backend, since a reused engine was built on
  // another one.
  if (reset) ResetEngine(e, backend.platform(&log));
  TempDir dir;
  LaunchOptions options;
  options.game_path = dir / "GAME.EXE";
  options.builtin_script = Asm(source);
  ConfigLines config = BuiltinConfig();
  config[18].clear();
  options.config_lines = config;
  Outcome out;
  options.at_end = [&](Engine& engine) { out.registers = engine.script.registers; };
  // Bounds a script that never ends; at 55 ms a tick, 40 ticks are far more than the waits in
  // kGame need.
  backend.SetTickLimit(40);
  out.result = RunEngine(e, options);
  out.log = log.lines;
  out.ticks = backend.TickCount();
  if (!backend.presented().pixels.empty()) out.first_pixel = backend.presented().pixels[0];
  return out;
}

// What the first run leaves: a window, a hook, a timer event, a wait, registers, a stopped
// engine after a fatal error.
constexpr const char* kMessy = R"(
    create_window 3, 0, 0, 0, 64, 64, 0, 0
    _cls 0, 0x123456, 0, 0, 0, 800, 600
    _let R5, 77
    _timer_interval 0
    _timer_event tick
    _set_key_hook 32, 1
    _wait 200
    _str_itoa R10, 1, 2, 0
    _end
tick:
    _let R6, R6 + 1
    _return_event
)";

// Reads registers the messy script writes before setting any itself: a leftover 77 in R5 would
// turn R1 into 78.
constexpr const char* kGame = R"(
    _let R1, R5 + 1
    _let R2, R6
    _wait 100
    _cls 0, 0x00FF00, 0, 0, 0, 8, 8
    _wait 1
    _end
)";

TEST(Driver, AResetEngineRunsAsAFreshOne) {
  HeadlessBackend fresh_backend;
  MemoryLog fresh_log;
  Engine fresh(fresh_backend.platform(&fresh_log));
  const Outcome expected = RunOn(fresh, fresh_backend, fresh_log, kGame, false);
  ASSERT_EQ(expected.result.reason, EndReason::Quit);

  HeadlessBackend first_backend;
  MemoryLog first_log;
  Engine reused(first_backend.platform(&first_log));
  const Outcome messy = RunOn(reused, first_backend, first_log, kMessy, false);
  // Proves that the first run really left something behind; otherwise the comparison below would
  // show nothing.
  ASSERT_EQ(messy.registers.at(5), 77);

  HeadlessBackend backend;
  MemoryLog log;
  const Outcome again = RunOn(reused, backend, log, kGame, true);
  EXPECT_EQ(again.result.reason, expected.result.reason);
  EXPECT_EQ(again.result.exit_status, expected.result.exit_status);
  EXPECT_EQ(again.registers, expected.registers);
  EXPECT_EQ(again.log, expected.log);
  EXPECT_EQ(again.ticks, expected.ticks);
  EXPECT_EQ(again.first_pixel, expected.first_pixel);
}

}  // namespace
}  // namespace qelta::test
