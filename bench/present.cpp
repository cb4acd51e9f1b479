// How long the engine is blocked while it types a page of 100 glyphs at once into a real
// window (the tick's work, from the tick to the engine's next wait for an event), and how many
// drawing operations and shown frames the pages cost (a shown frame may wait for the display's
// refresh, while the engine waits for its next event); then the cost of one frame for each
// filter. It opens a window,
// so it needs a display (DISPLAY or WAYLAND_DISPLAY; `xvfb-run` gives one); without one it
// says so and ends.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "base/encoding.h"
#include "engine/engine.h"
#include "host/config.h"
#include "host/driver.h"
#include "platform/sdl/sdl_backend.h"
#include "qelta-as/assembler.h"

namespace {

using namespace qelta;
using Steady = std::chrono::steady_clock;

constexpr int kPages = 8;

// The backend, timing the work of every tick: from the tick's delivery to the engine's next
// call for an event.
class TimedBackend : public SdlBackend {
 public:
  using SdlBackend::SdlBackend;

  PlatformEvent WaitEvent() override {
    if (in_tick_) tick_ms.push_back(std::chrono::duration<double, std::milli>(Steady::now() - tick_start_).count());
    PlatformEvent event = SdlBackend::WaitEvent();
    in_tick_ = event.kind == PlatformEvent::Tick;
    tick_start_ = Steady::now();
    return event;
  }
  void Present(const Picture& picture, const Rect& changed) override {
    ++presents;
    SdlBackend::Present(picture, changed);
  }
  void PresentNow() override {
    const Steady::time_point start = Steady::now();
    SdlBackend::PresentNow();
    ++frames;
    frame_ms += std::chrono::duration<double, std::milli>(Steady::now() - start).count();
  }

  std::vector<double> tick_ms;
  int presents = 0, frames = 0;
  double frame_ms = 0;

 private:
  bool in_tick_ = false;
  Steady::time_point tick_start_;
};

// A hundred different glyphs: kana and the first kanji of the code page.
std::string HundredGlyphs() {
  std::string utf8;
  for (int i = 0; i < 100; ++i) {
    const int code = (i % 2 ? 0x889F : 0x829F) + i / 2;
    const std::string sjis{char(code >> 8), char(code & 0xFF)};
    utf8 += SjisToUtf8(sjis);
    if (i % 25 == 24 && i < 99) utf8 += "/";
  }
  return utf8;
}

// The cost of one shown frame for each filter, the display's refresh not waited for: a 400x300
// game screen at 3.6 times its size (a 1440x1080 window), where the sharp filter goes through
// 1200x900 with nearest neighbour and smooths from there.
void FrameCosts() {
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
  std::printf("one frame of a 400x300 screen shown at 1440x1080, without waiting for the refresh:\n");
  const std::pair<const char*, ScreenFilter> filters[] = {
      {"nearest", ScreenFilter::Nearest}, {"sharp", ScreenFilter::Sharp}, {"linear", ScreenFilter::Linear}};
  for (const auto& [name, filter] : filters) {
    SdlOptions options;
    options.filter = filter;
    TimedBackend backend(options);
    std::string why;
    if (!backend.Start(&why) || !backend.OpenMainWindow(400, 300, 360, 360, "bench")) return;
    Picture picture;
    picture.width = 400;
    picture.height = 300;
    picture.pixels.assign(400 * 300, 0x336699);
    backend.Present(picture, Rect{0, 0, 400, 300});
    constexpr int kFrames = 200;
    const Steady::time_point start = Steady::now();
    for (int i = 0; i < kFrames; ++i) backend.PresentNow();
    const double ms = std::chrono::duration<double, std::milli>(Steady::now() - start).count();
    const ScreenFit fit = backend.Fit();
    std::printf("  %-8s %.2f ms (window %dx%d)\n", name, ms / kFrames, fit.window_width, fit.window_height);
  }
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, nullptr);
}

}  // namespace

int main() {
  const std::string source = "  _let R1023, 0\n  _mes_area 0, 40, 40, 720, 520\n  _let R10, 0\n"
                             "  while R10 < " + std::to_string(kPages) + "\n"
                             "    _mes_clear 0\n    _mes_home 0\n    _mes 0, \"" + HundredGlyphs() + "\"\n"
                             "    _wait 200\n    _let R10, R10 + 1\n  endwhile\n  _end\n";
  as::AssembleResult script = as::Assemble(source, "present.s");
  if (!script.ok()) {
    std::fprintf(stderr, "%s", script.DiagnosticText().c_str());
    return 1;
  }
  TimedBackend backend(SdlOptions{});
  std::string why;
  if (!backend.Start(&why)) {
    std::printf("bench_present: skipped, no display (%s)\n", why.c_str());
    return 0;
  }
  Engine engine(backend.platform(nullptr));
  LaunchOptions options;
  options.game_path = "/nonexistent/PRESENT.EXE";
  options.builtin_script = std::move(script.bytes);
  ConfigLines config = BuiltinConfig();
  config[18].clear();
  options.config_lines = config;
  RunEngine(engine, options);

  std::vector<double> ticks = backend.tick_ms;
  std::sort(ticks.rbegin(), ticks.rend());
  const size_t n = std::min<size_t>(kPages, ticks.size());
  double sum = 0;
  for (size_t i = 0; i < n; ++i) sum += ticks[i];
  std::printf("a page of 100 glyphs typed at once, %d pages in a %s window:\n", kPages, SDL_GetCurrentVideoDriver());
  std::printf("  engine blocked per page: %.1f ms on average, %.1f ms at most\n", n ? sum / n : 0.0,
              n ? ticks[0] : 0.0);
  std::printf("  drawing operations per page: %.0f; frames shown in the whole run: %d, %.1f ms each\n",
              double(backend.presents) / kPages, backend.frames, backend.frames ? backend.frame_ms / backend.frames : 0.0);
  FrameCosts();
  return 0;
}
