// An engine started on a script as `qelta --headless` starts it, then driven tick by tick, so
// that tests can look at the wait modes, the text areas and the pixels between ticks and hand
// in input where they want it. Text is drawn with the box font unless a test asks for the
// installed fonts.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "graphics/window_table.h"
#include "host/config.h"
#include "host/driver.h"
#include "host/scheduler.h"
#include "platform/headless/headless_backend.h"
#include "script/registers.h"
#include "support/asm.h"
#include "support/box_font.h"
#include "support/engine_harness.h"

namespace qelta::test {

class TextRun {
 public:
  TextRun() : engine_(std::make_unique<Engine>(backend.platform(&log))) {}

  // Starts the engine on the script up to its first tick.
  void Start(const std::string& source, bool box_font = true) {
    LaunchOptions options;
    options.game_path = dir / "GAME.EXE";
    options.builtin_script = Asm(source);
    ConfigLines config = BuiltinConfig();
    config[18].clear();  // no single-instance lock: tests run in parallel
    options.config_lines = config;
    Engine& en = e();
    if (box_font) en.text.library = fonts;
    ASSERT_TRUE(StartEngine(en, options));
    // The start value of TextStyle is bold with a shadow; tests draw plain text unless they
    // ask for decorations.
    Reg(en, 1020) = 0;
  }

  // Delivers n ticks (with the scripted input due before them); stops early when the engine
  // stopped.
  void Ticks(int n) {
    Engine& en = e();
    for (int delivered = 0; delivered < n && EngineRunning(en);) {
      const PlatformEvent event = backend.WaitEvent();
      if (event.kind == PlatformEvent::Tick) ++delivered;
      if (!DeliverEvent(en, event)) return;
    }
  }
  uint64_t tick() const { return backend.TickCount(); }

  Engine& e() { return *engine_; }
  int32_t mode() { return CurrentWaitMode(e()); }
  WindowRecord& window(int index) { return WindowAt(e(), index); }
  Surface& surface(int index) { return *SurfaceOf(e(), index); }
  uint8_t pixel(int x, int y, int index = 0) { return surface(index).Row(y)[x]; }
  int32_t reg(int index) { return Reg(e(), index); }

  // The rows of a rectangle of an 8-bit window as text: '#' where the pixel is `ink`, '.'
  // elsewhere.
  std::vector<std::string> Rows(int x, int y, int w, int h, uint8_t ink, int index = 0) {
    std::vector<std::string> rows;
    for (int j = 0; j < h; ++j) {
      std::string row;
      for (int i = 0; i < w; ++i) row += pixel(x + i, y + j, index) == ink ? '#' : '.';
      rows.push_back(row);
    }
    return rows;
  }

  std::vector<std::string> Boxes() const {
    std::vector<std::string> out;
    for (const auto& l : log.lines)
      if (l.rfind("box\t", 0) == 0) out.push_back(l);
    return out;
  }

  TempDir dir;
  HeadlessBackend backend;
  MemoryLog log;
  std::shared_ptr<BoxFontLibrary> fonts = std::make_shared<BoxFontLibrary>();

 private:
  std::unique_ptr<Engine> engine_;
};

// Keeps a script alive after its work, so that a test can look at the engine.
constexpr const char* kIdle = "\nidle: _wait 1000\n _goto idle\n";

}  // namespace qelta::test
