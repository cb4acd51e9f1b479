// Runs any bytes as the first script, headless, for a few ticks: malformed instructions,
// structures without partners, string operations on any register and unknown library members
// must end in a message, never in a crash, a hang or a read or write outside a buffer.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "host/config.h"
#include "engine/engine.h"
#include "host/driver.h"
#include "platform/headless/headless_backend.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace qelta;
  // One engine for the whole run, made fresh for each input (the font library stays open).
  HeadlessBackend backend;
  static Engine engine(backend.platform(nullptr));
  ResetEngine(engine, backend.platform(nullptr));
  LaunchOptions options;
  options.game_path = "/nonexistent/fuzz/GAME.EXE";
  options.builtin_script.assign(data, data + size);
  if (options.builtin_script.empty()) options.builtin_script = {0, 0, 4, 0};
  ConfigLines lines = BuiltinConfig();
  lines[18].clear();
  // A small game screen: converting and presenting a full-size one took most of each run.
  lines[1] = "160";
  lines[2] = "120";
  options.config_lines = lines;
  backend.SetTickLimit(3);
  RunEngine(engine, options);
  return 0;
}
