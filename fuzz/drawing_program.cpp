// Any drawing program in any animation slot: the input fills the slots' programs and phase
// masks and a sprite store; ticks of the animation stepping then run them over windows of both
// depths. Every tick must return (a program that never waits is stopped by the command cap),
// and nothing may read or write outside its memory. The same values also run as icon programs.
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <span>
#include <string_view>
#include <vector>

#include "engine/engine.h"
#include "graphics/animation.h"
#include "graphics/chips.h"
#include "graphics/icon_data.h"
#include "graphics/sprites.h"
#include "graphics/window_table.h"
#include "host/config.h"
#include "host/driver.h"
#include "platform/headless/headless_backend.h"
#include "graphics/graphics_state.h"

namespace {

using namespace qelta;

struct NoLog : Log {
  void WriteLine(std::string_view) override {}
};

struct Stage {
  HeadlessBackend backend;
  NoLog log;
  Engine e{backend.platform(&log)};
  bool ready = false;

  Stage() {
    LaunchOptions options;
    options.game_path = "/nonexistent/fuzz/GAME.EXE";
    options.builtin_script = {0x00, 0x00, 0x04, 0x00};
    ConfigLines config = BuiltinConfig();
    config[1] = "64";
    config[2] = "48";
    config[18].clear();
    options.config_lines = config;
    ready = StartEngine(e, options);
  }

  // Windows 0-3 afresh: 8 and 24 bits, shown and off screen, of small sizes.
  void Windows() {
    const int sizes[4][3] = {{64, 48, 8}, {16, 8, 24}, {20, 10, 8}, {9, 7, 24}};
    for (int i = 1; i < 4; ++i) {
      WindowRecord& w = WindowAt(e, i);
      if (w.Exists()) FreeWindow(e, i);
      w.type = 0;
      w.width = sizes[i][0];
      w.height = sizes[i][1];
      w.style = kStylePopup;
      PlaceWindow(e, i, 0, 0, 0);
      CreateDIB(e, i, sizes[i][2]);
    }
    if (!WindowAt(e, 0).Exists() || SurfaceOf(e, 0)->color != 8) CreateDIB(e, 0, 8);
  }
};

int32_t Value(const uint8_t* p) {
  int32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Stage stage;
  if (!stage.ready || size < 4) return 0;
  Engine& e = stage.e;
  stage.Windows();
  ResetAnimation(e);

  // The sprite store: the input itself as a saved store, whose table may lie, or else pictures
  // taken from the windows, some of them run-coded.
  AllocateStore(e, e.graphics.sprites, 4096);
  const ArenaImage image{uint32_t(data[0] % 8), uint32_t(std::min<size_t>(size, 4096)), 4096, 0};
  if (!e.graphics.sprites.Load(image, std::span<const uint8_t>(data, std::min<size_t>(size, 4096)))) {
    for (int n = 0; n < 4; ++n) {
      Surface& s = *SurfaceOf(e, n);
      for (size_t i = 0; i < s.pixels.size(); ++i) s.pixels[i] = data[i % size] & 3;
      const int32_t key = n % 2 ? -1 : data[0] % 4;
      if (s.color == 8) {
        GetSprite08(e, n, n, key, 0, 0, s.width, s.height);
      } else {
        GetSprite24(e, n, n, key, 0, 0, s.width, s.height);
      }
    }
  }
  std::vector<int32_t> values;
  for (size_t at = 4; at + 4 <= size; at += 4) {
    int32_t v = Value(data + at);
    // Mostly small values, so that codes, windows and positions hit what exists.
    if ((v & 0xF0000000) == 0x10000000) v = (v & 0xFF) - 50;
    values.push_back(v);
  }
  AnimationState& a = e.graphics.animation;
  a.stepping = 1;
  a.stepped = 1 + data[1] % 32;
  for (size_t s = 0; s < kAnimationSlotCount; ++s) {
    AnimationSlot& slot = a.slots[s];
    slot.program.fill(-1);
    const size_t from = (s * 61) % (values.size() + 1);
    for (size_t k = 0; k < kAnimationProgramSize && from + k < values.size(); ++k) slot.program[k] = values[from + k];
    slot.phase_mask = (data[2] & 1) ? 0xFFF : int32_t(s * 0x5A5) & 0xFFF;
    slot.active = (data[3] >> (s % 8)) & 1 ? 1 : 0;
    slot.position = int32_t(s % 3);
    slot.delay = 0;
  }
  for (int tick = 0; tick < 12; ++tick) AnimationTick(e);

  IconAlloc(e, int32_t(4 * std::min<size_t>(values.size(), 4096)));
  std::copy_n(values.begin(), e.graphics.icons.data.size(), e.graphics.icons.data.begin());
  for (size_t p = 0; p < values.size() && p < 16; ++p) RunIconProgram(e, int64_t(p * 7));
  return 0;
}
