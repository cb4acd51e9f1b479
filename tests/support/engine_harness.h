// Runs a script image in a fresh headless engine, as `qelta --headless` would.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "host/config.h"
#include "host/driver.h"
#include "platform/headless/headless_backend.h"
#include "support/fixture_game.h"
#include "script/script_state.h"

namespace qelta::test {

// Collects the log lines in memory.
class MemoryLog : public Log {
 public:
  void WriteLine(std::string_view line) override { lines.emplace_back(line); }
  std::vector<std::string> lines;
};

// The events of a --input timeline; a line that does not parse fails the test.
inline std::vector<ScriptedInput> Input(const std::string& text) {
  std::vector<ScriptedInput> input;
  std::string error;
  if (!ParseInputScript(text, &input, &error)) ADD_FAILURE() << error;
  return input;
}

struct Harness {
  TempDir dir;  // the game's folder
  HeadlessBackend backend;
  MemoryLog log;
  std::unique_ptr<Engine> engine;
  RunResult result;
  std::optional<ConfigLines> config;  // the configuration lines; null: the engine's own values
  std::optional<uint64_t> seed;       // as --seed N
  std::string audio_dump;             // as --audio-dump FILE
  std::vector<std::string> words;     // the engine's own command-line words (-dsn)
  // Runs once start-up is complete, before the first event (to set state no script can set).
  std::function<void(Engine&)> at_start;
  // The file system the engine uses instead of the real disk.
  FileSystem* files = nullptr;
  std::string save_dir;  // as --save-dir

  Harness() : engine(std::make_unique<Engine>(backend.platform(&log))) {}

  // Runs the image as the game's first script until it ends (or the tick limit runs out).
  RunResult Run(std::vector<uint8_t> image, uint64_t tick_limit = 2000) {
    LaunchOptions options;
    options.game_path = dir / "GAME.EXE";
    options.builtin_script = std::move(image);
    options.config_dir = dir / "config";  // the registry store stays in the test's folder
    options.save_dir = save_dir;
    if (!config) {
      config = BuiltinConfig();
      (*config)[18].clear();  // no single-instance lock: tests run in parallel
    }
    options.config_lines = config;
    if (seed) {
      options.seed = *seed;
      options.seed_given = true;
    }
    options.at_end = [this](Engine& e) {
      registers_at_end = e.script.registers;
      if (e.script.image) image_at_end = e.script.image->bytes;
      if (at_end) at_end(e);
    };
    options.at_start = at_start;
    options.audio_dump_path = audio_dump;
    options.words = words;
    backend.SetTickLimit(tick_limit);
    if (files) engine->platform.files = files;
    result = RunEngine(*engine, options);
    return result;
  }

  // A script file beside the game's executable, stored as the authoring tools store it.
  void AddScript(const std::string& name, const std::vector<uint8_t>& image) {
    WriteFile(dir / name, LzssLiteralBlock(image));
  }

  // Runs at the start of the shutdown, with every subsystem's state still there.
  std::function<void(Engine&)> at_end;

  int32_t reg(size_t i) const { return registers_at_end.at(i); }
  std::vector<int32_t> registers_at_end;
  std::vector<uint8_t> image_at_end;  // the running image as the script left it
  std::vector<std::string> boxes() const {
    std::vector<std::string> out;
    for (const auto& l : log.lines)
      if (l.rfind("box\t", 0) == 0) out.push_back(l);
    return out;
  }
};

}  // namespace qelta::test
