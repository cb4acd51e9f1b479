// Runs any bytes as the first script twice, headless, with the run slice's fast paths and
// without them: the registers, the image with its records, the log with its messages, the clock
// and the end must all be the same, or the target aborts.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "host/config.h"
#include "engine/engine.h"
#include "host/driver.h"
#include "platform/headless/headless_backend.h"
#include "script/script_state.h"

namespace {

using namespace qelta;

struct LinesLog : Log {
  std::vector<std::string> lines;
  void WriteLine(std::string_view line) override { lines.emplace_back(line); }
};

struct Outcome {
  std::vector<std::string> log;
  std::vector<int32_t> registers;
  std::vector<uint8_t> image;
  uint64_t now_us = 0;
  uint64_t ticks = 0;
  int reason = 0;
  int exit_status = 0;

  bool operator==(const Outcome&) const = default;
};

Outcome Run(const std::vector<uint8_t>& script, bool fast_paths) {
  HeadlessBackend backend;
  LinesLog log;
  // One engine for the whole run, made fresh for each input (the font library stays open).
  static Engine engine(backend.platform(&log));
  ResetEngine(engine, backend.platform(&log));
  engine.script.fast_paths = fast_paths;
  LaunchOptions options;
  options.game_path = "/nonexistent/fuzz/GAME.EXE";
  options.builtin_script = script;
  ConfigLines lines = BuiltinConfig();
  lines[18].clear();
  // A small game screen: converting and presenting a full-size one took most of each run.
  lines[1] = "160";
  lines[2] = "120";
  options.config_lines = lines;
  Outcome out;
  options.at_end = [&](Engine& e) {
    out.registers = e.script.registers;
    if (e.script.image) out.image = e.script.image->bytes;
  };
  backend.SetTickLimit(3);
  const RunResult result = RunEngine(engine, options);
  out.log = log.lines;
  out.now_us = backend.now_us();
  out.ticks = backend.TickCount();
  out.reason = static_cast<int>(result.reason);
  out.exit_status = result.exit_status;
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> script(data, data + size);
  if (script.empty()) script = {0, 0, 4, 0};
  if (!(Run(script, true) == Run(script, false))) std::abort();
  return 0;
}
