// Keyed copies and the weighted blend on 800x600 surfaces, against memcpy of the same bytes
// and against SDL's colour-keyed and alpha-modulated blits of the same pictures. Prints the
// ratios at the end: the share of memcpy's throughput, and how many times faster than SDL.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <random>
#include <string>

#include "graphics/blit.h"
#include "graphics/gradation.h"
#include "engine/engine.h"
#include "graphics/row_kernels.h"
#include "platform/headless/headless_backend.h"
#include "graphics/graphics_state.h"

namespace {

using namespace qelta;

// Both sides work on one shared picture: on first use a scene builds five windows inside a
// headless engine and copies their pixels into SDL surfaces. The keyed benchmarks read windows 1
// and 3 and write 2 and 4, and the blend moves window 4 toward window 5; nothing resets the
// destinations between benchmarks. The reporter stores a time under each benchmark's name, and
// main divides pairs of them, so the strings in main must match the registered function names.
constexpr int kWidth = 800, kHeight = 600;
constexpr uint8_t kKey8 = 0;
// Bytes in memory order: blue, green, red. Code that needs red first reads the array from index 2
// down.
constexpr uint8_t kKeyBgr[3] = {0, 255, 0};  // green

// A sprite-like picture: runs of opaque pixels between runs of the key colour (about a third).
struct Scene {
  // Must stay above the engine: members are built in this order and the engine's initialiser calls
  // backend.platform. Destruction runs in reverse, so the engine goes before its backend.
  HeadlessBackend backend;
  Engine engine{backend.platform(nullptr)};
  SDL_Surface* sdl8_src = nullptr;
  SDL_Surface* sdl8_dst = nullptr;
  SDL_Surface* sdl24_src = nullptr;
  SDL_Surface* sdl24_dst = nullptr;

  Scene() {
    // A fixed seed gives the same picture in every run, so results from separate runs can be
    // compared.
    std::mt19937 random(3);
    MakeWindow(1, 8);
    MakeWindow(2, 8);
    MakeWindow(3, 24);
    MakeWindow(4, 24);
    MakeWindow(5, 24);
    Surface& s8 = Win(1);
    Surface& s24 = Win(3);
    Surface& other = Win(5);
    for (int y = 0; y < kHeight; ++y) {
      int x = 0;
      while (x < kWidth) {
        // The choice is made once per run of 1 to 64 pixels, not per pixel, so a row loop meets
        // stretches of both kinds. The test on x cuts a run at the row's end: one of 30 pixels
        // starting at x = 790 stops after 10.
        const bool keyed = random() % 3 == 0;
        const int run = 1 + int(random() % 64);
        for (int i = 0; i < run && x < kWidth; ++i, ++x) {
          // The range is 1 to 250, so an opaque 8-bit pixel cannot equal the key 0. The 24-bit
          // picture relies on it too: v becomes the blue byte, and the key's blue is 0.
          const uint8_t v = static_cast<uint8_t>(1 + random() % 250);
          s8.Row(y)[x] = keyed ? kKey8 : v;
          uint8_t* p = s24.Row(y) + 3 * x;
          if (keyed) {
            std::memcpy(p, kKeyBgr, 3);
          } else {
            p[0] = v;
            p[1] = static_cast<uint8_t>(random());
            p[2] = static_cast<uint8_t>(255 - v);
          }
          uint8_t* q = other.Row(y) + 3 * x;
          q[0] = static_cast<uint8_t>(random());
          q[1] = static_cast<uint8_t>(random());
          q[2] = static_cast<uint8_t>(random());
        }
      }
    }
    // The copies are snapshots, so they have to come after the loop that fills the windows.
    sdl8_src = SdlCopy(s8, SDL_PIXELFORMAT_INDEX8);
    sdl8_dst = SdlCopy(Win(2), SDL_PIXELFORMAT_INDEX8);
    SDL_Color colors[256];
    // Both surfaces get the same grey ramp, so an index means the same colour on either side and
    // the blit has no differing palettes to reconcile.
    for (int i = 0; i < 256; ++i) colors[i] = SDL_Color{Uint8(i), Uint8(i), Uint8(i), 255};
    SDL_SetPaletteColors(sdl8_src->format->palette, colors, 0, 256);
    SDL_SetPaletteColors(sdl8_dst->format->palette, colors, 0, 256);
    SDL_SetColorKey(sdl8_src, SDL_TRUE, kKey8);
    sdl24_src = SdlCopy(s24, SDL_PIXELFORMAT_BGR24);
    sdl24_dst = SdlCopy(Win(4), SDL_PIXELFORMAT_BGR24);
    // SDL_MapRGB takes red, green, blue, hence the reversed indices into the key.
    SDL_SetColorKey(sdl24_src, SDL_TRUE, SDL_MapRGB(sdl24_src->format, kKeyBgr[2], kKeyBgr[1], kKeyBgr[0]));
  }
  ~Scene() {
    for (SDL_Surface* s : {sdl8_src, sdl8_dst, sdl24_src, sdl24_dst}) SDL_FreeSurface(s);
  }

  void MakeWindow(int index, int bits) {
    auto s = std::make_unique<Surface>();
    s->width = kWidth;
    s->height = kHeight;
    s->color = bits;
    // Rows are packed without padding: 800 bytes at 8 bits, 2400 at 24.
    s->stride = kWidth * bits / 8;
    s->pixels.assign(size_t(s->stride) * kHeight, 0);
    WindowRecord& w = engine.graphics.windows[index];
    w.surface = std::move(s);
    w.type = 0;
    w.width = kWidth;
    w.height = kHeight;
    w.color = bits;
    w.bitmap = index;
  }
  // Valid only for an index already given to MakeWindow, since the surface pointer is dereferenced
  // unchecked.
  Surface& Win(int index) { return *engine.graphics.windows[index].surface; }

  // An SDL surface holding the same pixels (SDL's BGR24 stores blue first, as ours do).
  static SDL_Surface* SdlCopy(const Surface& s, Uint32 format) {
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, s.width, s.height, s.color, format);
    // Row by row, because SDL chooses the pitch and it may be larger than the bytes of a row. The
    // caller owns the returned surface and must free it.
    for (int y = 0; y < s.height; ++y)
      std::memcpy(static_cast<uint8_t*>(out->pixels) + size_t(y) * out->pitch, s.Row(y), size_t(s.width) * s.color / 8);
    return out;
  }
};

Scene& TheScene() {
  // Built by the first benchmark that asks for it. The benchmarks call this before their timing
  // loop, so the construction is not measured.
  static Scene scene;
  return scene;
}

// The baseline makes one memcpy per row, 600 in an iteration, instead of a single large one, so it
// walks the picture in rows as the 24-bit row loop does.
void CopyRows(benchmark::State& state, int bytes_per_pixel) {
  std::vector<uint8_t> src(size_t(kWidth) * bytes_per_pixel * kHeight, 1), dst(src.size());
  const size_t row = size_t(kWidth) * bytes_per_pixel;
  for (auto _ : state) {
    for (int y = 0; y < kHeight; ++y) std::memcpy(dst.data() + y * row, src.data() + y * row, row);
    // These two calls make the compiler treat the copied bytes as observed; without them it could
    // drop the copies as dead stores.
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * row * kHeight);
}

void Memcpy8(benchmark::State& state) { CopyRows(state, 1); }
void Memcpy24(benchmark::State& state) { CopyRows(state, 3); }

void KeyedCopy8(benchmark::State& state) {
  Scene& s = TheScene();
  for (auto _ : state) {
    Copy(s.engine, 0, kKey8, false, At{1, 0, 0}, kWidth, kHeight, At{2, 0, 0}, false);
    benchmark::ClobberMemory();
  }
}

void KeyedCopy24(benchmark::State& state) {
  Scene& s = TheScene();
  // Here red is the low byte, the reverse of the row layout: 0 | 255 << 8 | 0 << 16 = 65280 for
  // green.
  const int32_t rgb = kKeyBgr[2] | kKeyBgr[1] << 8 | kKeyBgr[0] << 16;
  for (auto _ : state) {
    Copy(s.engine, 0, rgb, true, At{3, 0, 0}, kWidth, kHeight, At{4, 0, 0}, false);
    benchmark::ClobberMemory();
  }
}

// The 24-bit row loop alone with each instruction set the processor has (the copy above uses
// the widest), over the same rows.
void KeyedCopy24With(benchmark::State& state) {
  const auto set = static_cast<KernelSet>(state.range(0));
  // Checked before any kernel runs, as an unsupported instruction would end the process. The run
  // is marked as an error, so the reporter keeps no time for it and its ratio is not printed.
  if (!HaveKernelSet(set)) {
    state.SkipWithError("the processor lacks this instruction set");
    return;
  }
  Scene& s = TheScene();
  const Surface& src = s.Win(3);
  Surface& dst = s.Win(4);
  for (auto _ : state) {
    for (int y = 0; y < kHeight; ++y) KeyedCopyRow24With(set, src.Row(y), dst.Row(y), kWidth, kKeyBgr);
    benchmark::ClobberMemory();
  }
}

void SdlKeyed(benchmark::State& state, SDL_Surface* src, SDL_Surface* dst) {
  for (auto _ : state) {
    // Null rectangles mean the whole surface, placed at the origin. The key was set on the source
    // in Scene, so pixels of that colour are skipped.
    SDL_BlitSurface(src, nullptr, dst, nullptr);
    benchmark::ClobberMemory();
  }
}

void SdlKeyed8(benchmark::State& state) { SdlKeyed(state, TheScene().sdl8_src, TheScene().sdl8_dst); }
void SdlKeyed24(benchmark::State& state) { SdlKeyed(state, TheScene().sdl24_src, TheScene().sdl24_dst); }

// Both blends move the destination toward the same layer by weight 96 of 256.
void CrossFadeBlend(benchmark::State& state) {
  Scene& s = TheScene();
  for (auto _ : state) {
    // Window 4 is input and output at once, so each iteration continues from the last result. A
    // byte of 0 under a layer byte of 200 would move to about 200 * 96 / 256 = 75.
    CrossFade(s.engine, PackBgr(96, 96, 96), At{4, 0, 0}, At{5, 0, 0}, kWidth, kHeight, At{4, 0, 0}, false);
    benchmark::ClobberMemory();
  }
}

void SdlAlphaBlend(benchmark::State& state) {
  Scene& s = TheScene();
  SDL_Surface* layer = Scene::SdlCopy(s.Win(5), SDL_PIXELFORMAT_BGR24);
  // The layer has no alpha channel, so the alpha modulation alone sets the weight, and it takes
  // effect only in a blending mode. The settings go on a private copy made outside the timing
  // loop.
  SDL_SetSurfaceBlendMode(layer, SDL_BLENDMODE_BLEND);
  SDL_SetSurfaceAlphaMod(layer, 96);
  for (auto _ : state) {
    SDL_BlitSurface(layer, nullptr, s.sdl24_dst, nullptr);
    benchmark::ClobberMemory();
  }
  SDL_FreeSurface(layer);
}

BENCHMARK(Memcpy8);
BENCHMARK(KeyedCopy8);
BENCHMARK(SdlKeyed8);
BENCHMARK(Memcpy24);
BENCHMARK(KeyedCopy24);
BENCHMARK(SdlKeyed24);
// Each argument becomes a suffix of the run's name. Main rebuilds the names as /0 to /3 and labels
// them from set_names, so the enumerators' values and that array must keep the same order.
BENCHMARK(KeyedCopy24With)
    ->Arg(int(KernelSet::Plain))
    ->Arg(int(KernelSet::Sse2))
    ->Arg(int(KernelSet::Ssse3))
    ->Arg(int(KernelSet::Avx2));
BENCHMARK(CrossFadeBlend);
BENCHMARK(SdlAlphaBlend);

// Keeps the time of each run for the ratios.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // The times are in each run's own unit; dividing them works because no benchmark here changes
  // the default. A later run of the same name replaces the earlier one.
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& r : runs)
      if (!r.error_occurred) times[r.benchmark_name()] = r.GetAdjustedRealTime();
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
  // Gives a's time over b's, so above 1 means b is faster; 10 against 16 prints 0.62 or so. The
  // count tests come first because t[...] would insert a zero for a missing name. A benchmark that
  // was filtered out or skipped therefore prints no line.
  auto ratio = [&](const char* label, const char* a, const char* b, const char* aim) {
    if (t.count(a) && t.count(b) && t[b] > 0) std::printf("%-44s %6.2f   (aim: %s)\n", label, t[a] / t[b], aim);
  };
  std::printf("\n");
  ratio("keyed copy 8-bit, share of memcpy throughput", "Memcpy8", "KeyedCopy8", ">= 0.5");
  ratio("keyed copy 24-bit, share of memcpy throughput", "Memcpy24", "KeyedCopy24", ">= 0.5");
  const char* set_names[] = {"plain", "SSE2", "SSSE3", "AVX2"};
  for (int set = 0; set < 4; ++set) {
    const std::string name = "KeyedCopy24With/" + std::to_string(set);
    const std::string label = std::string("  the 24-bit row loop with ") + set_names[set];
    ratio(label.c_str(), "Memcpy24", name.c_str(), "none, for comparison");
  }
  ratio("keyed copy 8-bit, times faster than SDL", "SdlKeyed8", "KeyedCopy8", "> 1");
  ratio("keyed copy 24-bit, times faster than SDL", "SdlKeyed24", "KeyedCopy24", "> 1");
  ratio("weighted blend, times faster than SDL alpha", "SdlAlphaBlend", "CrossFadeBlend", "> 1");
  benchmark::Shutdown();
  return 0;
}
