// One frame of a blocking mask transition and one step of a gradual copy on an 800x600 24-bit
// screen, against memcpy of the same bytes. A mask frame composites a layer over a background
// through a mask, every pixel of the screen; it should take at most three times a copy of the
// frame, so that even 5 ms frames keep up. Prints the ratios at the end.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/wait_modes.h"
#include "graphics/blit.h"
#include "graphics/blocking_transitions.h"
#include "graphics/gradual_effects.h"
#include "graphics/window_table.h"
#include "host/config.h"
#include "host/driver.h"
#include "platform/headless/headless_backend.h"
#include "graphics/graphics_state.h"

namespace {

using namespace qelta;

constexpr int kWidth = 800, kHeight = 600;

// Presents nothing: the frames are timed without the backend's own copy of the picture.
class NoDisplay : public Display {
 public:
  bool OpenMainWindow(int, int, int, int, const std::string&) override { return true; }
  void CloseMainWindow() override {}
  void Present(const Picture&, const Rect&) override {}
};

// The engine with a 24-bit screen (window 0) and a source window of four stacked pictures:
// background, layer and a mask of every value.
struct Stage {
  HeadlessBackend backend;
  NoDisplay display;
  Engine e{backend.platform(nullptr)};
  bool ready = false;

  Stage() {
    LaunchOptions options;
    options.game_path = "/nonexistent/GAME.EXE";
    options.builtin_script = {0x00, 0x00, 0x04, 0x00};
    ConfigLines config = BuiltinConfig();
    config[1] = std::to_string(kWidth);
    config[2] = std::to_string(kHeight);
    config[18].clear();
    options.config_lines = config;
    if (!StartEngine(e, options) || !CreateDIB(e, 0, 24)) return;
    WindowRecord& source = WindowAt(e, 1);
    source.width = kWidth;
    source.height = 4 * kHeight;
    source.style = kStylePopup;
    if (!PlaceWindow(e, 1, 0, 0, 0) || !CreateDIB(e, 1, 24)) return;
    std::mt19937 random(7);
    Surface& s = *SurfaceOf(e, 1);
    for (int y = 0; y < s.height; ++y) {
      uint8_t* row = s.Row(y);
      for (int x = 0; x < 3 * kWidth; ++x) row[x] = static_cast<uint8_t>(random());
    }
    e.platform.display = &display;
    ready = true;
  }
};

Stage& TheStage() {
  static Stage stage;
  return stage;
}

void Memcpy24(benchmark::State& state) {
  const size_t row = size_t(kWidth) * 3;
  std::vector<uint8_t> src(row * kHeight, 1), dst(src.size());
  for (auto _ : state) {
    for (int y = 0; y < kHeight; ++y) std::memcpy(dst.data() + y * row, src.data() + y * row, row);
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * row * kHeight);
}

// Type 110's frame: the whole screen composited.
void MaskFrameFull(benchmark::State& state) {
  Stage& s = TheStage();
  if (!s.ready) return state.SkipWithError("the engine did not start");
  for (auto _ : state) {
    DrawMaskFrame(s.e, 110, 0, 0, 1);
    benchmark::ClobberMemory();
  }
}

// Type 101 halfway: a front with its ramp, the layer behind it, the background ahead.
void MaskFrameFront(benchmark::State& state) {
  Stage& s = TheStage();
  if (!s.ready) return state.SkipWithError("the engine did not start");
  for (auto _ : state) {
    DrawMaskFrame(s.e, 101, 20, 0, 1);
    benchmark::ClobberMemory();
  }
}

// One step of a gradual copy with pattern 2 (frame 4 of the default diamond: half of every
// cell), presented into the picture.
void GradualCopyStep(benchmark::State& state) {
  Stage& s = TheStage();
  if (!s.ready) return state.SkipWithError("the engine did not start");
  for (auto _ : state) {
    state.PauseTiming();
    Copy(s.e, 2, -1, false, At{1, 0, kHeight}, kWidth, kHeight, At{0, 0, 0}, true);
    GradualEffect& g = s.e.graphics.copy;
    g.step = 4;
    EnterWaitMode(s.e, kModeTransitionSecond);
    state.ResumeTiming();
    CopyEffectStep(s.e);
    benchmark::ClobberMemory();
    state.PauseTiming();
    EndWaitModes(s.e, 16);
    state.ResumeTiming();
  }
}

BENCHMARK(Memcpy24);
BENCHMARK(MaskFrameFull);
BENCHMARK(MaskFrameFront);
BENCHMARK(GradualCopyStep);

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs) times[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  auto& t = reporter.times;
  auto ratio = [&](const char* label, const char* a, const char* b, const char* aim) {
    if (t.count(a) && t.count(b) && t[b] > 0) std::printf("%-52s %6.2f   (aim: %s)\n", label, t[a] / t[b], aim);
  };
  std::printf("\n");
  ratio("full mask frame, times a memcpy of the frame", "MaskFrameFull", "Memcpy24", "<= 3");
  ratio("mask frame with a front, times a memcpy of the frame", "MaskFrameFront", "Memcpy24", "<= 3");
  ratio("gradual copy step (with its present), times a memcpy", "GradualCopyStep", "Memcpy24", "-");
  benchmark::Shutdown();
  return 0;
}
