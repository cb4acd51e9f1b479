// PS1 decoding of 800x600 256-colour pictures into an 8-bit surface, against libpng decoding
// the same picture saved as an 8-bit palette PNG; prints how many times faster PS1 is.
//   0: a game screen: banded gradients, flat panels, a dithered band, shapes and some sparkle
//   1: a photograph-like picture: a gradient with noise in every pixel, the hard case for both
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <map>
#include <random>
#include <string>

#include "image/palette_image.h"
#include "image/palette_image_encode.h"
#include "image/png_file.h"

namespace {

using namespace qelta;

constexpr int kWidth = 800, kHeight = 600;

// Each pixel's value is worked out by tests in painting order, a later one overwriting an earlier
// one, so reordering them changes the picture. The fixed seed gives the same picture on every run.
PaletteImage Scene(int kind) {
  PaletteImage p;
  p.header.format = PaletteImageFormat::Ps1;
  p.header.flags = 0x20;
  DecodedImage& image = p.image;
  image.width = kWidth;
  image.height = kHeight;
  image.bits = 8;
  image.stride = kWidth;
  image.pixels.resize(size_t(kWidth) * kHeight);
  image.palette_size = 256;
  for (int i = 0; i < 256; ++i) {
    image.palette[i] = uint32_t(i) << 16 | uint32_t(255 - i) << 8 | uint32_t(i / 2);
    p.stored[i] = true;
  }
  std::mt19937 random(42);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      int v = 16 + y / 8;                                          // sky: bands of 8 rows
      // The low bit of x / 2 + y switches the value by 3, in cells two pixels wide that shift from
      // row to row. At y = 400, x = 0 gives 101 and x = 2 gives 104.
      if (y > 380) v = 100 + ((x / 2 + y) & 1) * 3 + (y - 380) / 20;  // dithered ground
      if (y > 470 && x > 40 && x < 760) v = 2;                     // flat message panel
      const int dx = x - 560, dy = y - 200;
      // Adding 200 keeps the sum positive: inside the disc dx + dy stays within -127 to 127, so v
      // runs from 183 to 193.
      if (dx * dx + dy * dy < 90 * 90) v = 180 + (dx + dy + 200) / 24;  // a shaded figure
      // The generator is advanced only in rows 101 to 139, because the row tests come first.
      if (y > 100 && y < 140 && random() % 4 == 0) v = 200 + int(random() % 40);  // sparkle
      // Replaces whatever was painted above. The sum reaches 199 + 199 + 6 = 404, which the
      // remainder wraps to 148.
      if (kind == 1) v = (x / 4 + y / 3 + int(random() % 7)) % 256;  // noise everywhere
      image.pixels[size_t(y) * kWidth + x] = static_cast<uint8_t>(v);
    }
  return p;
}

struct Files {
  std::vector<uint8_t> ps1, png;
};

// Encodes a picture on first request and keeps it, so both benchmarks decode the same scene and
// encoding stays outside the timed loops. References into a std::map survive later insertions, so
// the result stays valid when the other kind is added.
const Files& Encoded(int kind) {
  static std::map<int, Files> files;
  if (auto it = files.find(kind); it != files.end()) return it->second;
  const PaletteImage scene = Scene(kind);
  Files f;
  if (!EncodePaletteImage(scene, f.ps1).ok() || !EncodePng(scene.image, {}, f.png)) std::abort();
  return files[kind] = std::move(f);
}

void Ps1Decode(benchmark::State& state) {
  const Files& f = Encoded(static_cast<int>(state.range(0)));
  // One byte a pixel, allocated once outside the loop, so that allocating it is not timed.
  std::vector<uint8_t> surface(size_t(kWidth) * kHeight);
  std::array<uint32_t, 256> palette{};
  const ImageTarget target{surface.data(), kWidth, kHeight, 8, kWidth};
  PaletteImageDraw draw;
  draw.palette_write = PaletteWrite::Platform;
  draw.palette = &palette;
  for (auto _ : state) {
    if (!DecodePs1(f.ps1, draw, target).ok()) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(surface.data());
  }
  state.counters["file_bytes"] = double(f.ps1.size());
}

void PngDecode(benchmark::State& state) {
  const Files& f = Encoded(static_cast<int>(state.range(0)));
  PngPicture picture;
  for (auto _ : state) {
    if (!ReadPng(f.png, picture)) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(picture.image.pixels.data());
  }
  state.counters["file_bytes"] = double(f.png.size());
}

BENCHMARK(Ps1Decode)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(PngDecode)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    // Aggregate rows such as means are left out; if a name is repeated, its last time stands.
    for (const Run& r : runs)
      if (r.run_type == Run::RT_Iteration) times[r.benchmark_name()] = r.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  std::map<std::string, double> times;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (const char* kind : {"0", "1"}) {
    const auto ps1 = reporter.times.find(std::string("Ps1Decode/") + kind);
    const auto png = reporter.times.find(std::string("PngDecode/") + kind);
    // A command-line filter may have left out one side, and then there is no ratio to print.
    if (ps1 == reporter.times.end() || png == reporter.times.end()) continue;
    // PNG time over PS1 time: 2 ms against 6 ms prints 3.00x.
    std::printf("picture %s: PS1 %.3f ms, 8-bit PNG %.3f ms: PS1 is %.2fx as fast as libpng\n", kind, ps1->second,
                png->second, png->second / ps1->second);
  }
  benchmark::Shutdown();
  return 0;
}
