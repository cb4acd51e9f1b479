// PT1 decoding of an 800x600 picture (gradients, noise and flat areas) against libpng decoding
// the same picture saved as PNG, 24-bit and grey-level 8-bit; prints how many times faster PT1 is.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <random>
#include <string>

#include "image/png_file.h"
#include "image/pt1.h"
#include "image/pt1_encode.h"

namespace {

using namespace qelta;

constexpr int kWidth = 800, kHeight = 600;

// A game-like screen: a sky gradient, flat panels, a noisy textured band and a few sharp shapes.
DecodedImage Scene(bool grey) {
  DecodedImage image;
  image.width = kWidth;
  image.height = kHeight;
  image.stride = kWidth * 3;
  image.pixels.resize(image.stride * kHeight);
  std::mt19937 random(42);
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      uint8_t* p = image.row(y) + 3 * x;
      int b = 255 - y / 3, g = 120 + y / 5, r = 60 + x / 8;  // gradient
      if (y > 380) {                                         // textured ground: gradient + noise
        const int n = int(random() % 9) - 4;
        b = 40 + n + x / 20;
        g = 90 + n + (y - 380) / 4;
        r = 70 + n;
      }
      if (y > 470 && x > 40 && x < 760) b = 20, g = 20, r = 30;  // flat message panel
      if ((x - 560) * (x - 560) + (y - 200) * (y - 200) < 90 * 90) {  // a figure: shaded disc with grain
        const int n = int(random() % 5) - 2;
        b = 150 + x / 16 + n, g = 170 + y / 12 + n, r = 210 + n;
      }
      if (grey) b = g = r = (b + g + r) / 3;
      p[0] = static_cast<uint8_t>(b);
      p[1] = static_cast<uint8_t>(g);
      p[2] = static_cast<uint8_t>(r);
    }
  if (grey) {  // as an 8-bit grey picture for the PNG side
    DecodedImage g;
    g.width = kWidth;
    g.height = kHeight;
    g.bits = 8;
    g.stride = kWidth;
    g.pixels.resize(size_t(kWidth) * kHeight);
    for (size_t i = 0; i < g.pixels.size(); ++i) g.pixels[i] = image.pixels[3 * i];
    for (int i = 0; i < 256; ++i) g.palette[i] = uint32_t(i) * 0x010101u;
    g.palette_size = 256;
    return g;
  }
  return image;
}

struct Files {
  std::vector<uint8_t> pt1, png;
};

const Files& Encoded(int version) {
  static std::map<int, Files> files;
  auto it = files.find(version);
  if (it != files.end()) return it->second;
  const DecodedImage scene = Scene(version == 1);
  Files f;
  if (!EncodePt1(scene, {version}, f.pt1).ok() || !EncodePng(scene, {}, f.png)) std::abort();
  return files[version] = std::move(f);
}

void Pt1Decode(benchmark::State& state) {
  const Files& f = Encoded(static_cast<int>(state.range(0)));
  DecodedImage image;
  for (auto _ : state) {
    if (!DecodePt1(f.pt1, image).ok()) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(image.pixels.data());
  }
  state.counters["file_bytes"] = double(f.pt1.size());
}

void Pt1DrawIntoSurface(benchmark::State& state) {
  const Files& f = Encoded(static_cast<int>(state.range(0)));
  std::vector<uint8_t> surface(size_t(kWidth) * 3 * kHeight);
  const ImageTarget target{surface.data(), kWidth, kHeight, 24, kWidth * 3};
  for (auto _ : state) {
    if (!DrawPt1(f.pt1, target, {}).ok()) state.SkipWithError("draw failed");
    benchmark::DoNotOptimize(surface.data());
  }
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

// Versions: 2 (predictive, 24-bit), 0 (LZSS, 24-bit), 1 (LZSS grey levels, 8-bit).
BENCHMARK(Pt1Decode)->Arg(2)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(Pt1DrawIntoSurface)->Arg(2)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(PngDecode)->Arg(2)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Keeps each run's time so that the ratios can be printed after the table.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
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
  for (const char* v : {"2", "0", "1"}) {
    const auto pt1 = reporter.times.find(std::string("Pt1Decode/") + v);
    const auto png = reporter.times.find(std::string("PngDecode/") + v);
    if (pt1 == reporter.times.end() || png == reporter.times.end()) continue;
    std::printf("version %s: PT1 %.3f ms, PNG %.3f ms: PT1 is %.2fx as fast as libpng\n", v, pt1->second,
                png->second, png->second / pt1->second);
  }
  benchmark::Shutdown();
  return 0;
}
