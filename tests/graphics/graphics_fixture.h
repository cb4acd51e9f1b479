// A fresh engine with the graphics subsystem brought up as at start-up, without running a
// script: tests call the drawing functions directly and look at the pixels.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "graphics/palette.h"
#include "graphics/window_table.h"
#include "host/config.h"
#include "engine/engine.h"
#include "host/driver.h"
#include "platform/headless/headless_backend.h"
#include "script/registers.h"
#include "support/engine_harness.h"

namespace qelta::test {

class GraphicsFixture : public ::testing::Test {
 protected:
  void SetUp() override { Start(16, 8); }

  // Starts the engine with a game screen of width x height and a script that waits.
  void Start(int width, int height) {
    engine = std::make_unique<Engine>(backend.platform(&log));
    LaunchOptions options;
    options.game_path = dir / "GAME.EXE";
    options.builtin_script = {0x00, 0x00, 0x04, 0x00};  // an end that no tick reaches
    ConfigLines config = BuiltinConfig();
    config[1] = std::to_string(width);
    config[2] = std::to_string(height);
    config[18].clear();  // no single-instance lock: tests run in parallel
    options.config_lines = config;
    ASSERT_TRUE(StartEngine(*engine, options));
  }

  Engine& e() { return *engine; }

  // Creates window `index` as create_window would, with the given depth.
  void Make(int index, int type, int width, int height, int bits, int x = 0, int y = 0, int zorder = 0) {
    WindowRecord& w = WindowAt(e(), index);
    if (w.Exists()) FreeWindow(e(), index);
    w.type = type;
    w.width = width;
    w.height = height;
    w.style = kStylePopup;
    ASSERT_EQ(PlaceWindow(e(), index, zorder, x, y), 1);
    ASSERT_EQ(CreateDIB(e(), index, bits), 1);
    OrderSubWindows(e());
  }

  Surface& S(int index) { return *SurfaceOf(e(), index); }
  uint8_t& P8(int index, int x, int y) { return S(index).Row(y)[x]; }
  uint8_t* P24(int index, int x, int y) { return S(index).Row(y) + 3 * x; }
  void Set24(int index, int x, int y, uint8_t b, uint8_t g, uint8_t r) {
    uint8_t* p = P24(index, x, y);
    p[0] = b;
    p[1] = g;
    p[2] = r;
  }
  // The pixel as "b,g,r" for readable failures.
  std::string Bgr(int index, int x, int y) {
    const uint8_t* p = P24(index, x, y);
    return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]);
  }
  void FillAll24(int index, uint8_t b, uint8_t g, uint8_t r) {
    Surface& s = S(index);
    for (int y = 0; y < s.height; ++y)
      for (int x = 0; x < s.width; ++x) Set24(index, x, y, b, g, r);
  }
  uint32_t Shown(int x, int y) const { return backend.presented().pixels[size_t(y) * backend.presented().width + x]; }
  std::vector<std::string> Boxes() const {
    std::vector<std::string> out;
    for (const auto& l : log.lines)
      if (l.rfind("box\t", 0) == 0) out.push_back(l);
    return out;
  }

  TempDir dir;
  HeadlessBackend backend;
  MemoryLog log;
  std::unique_ptr<Engine> engine;
};

}  // namespace qelta::test
