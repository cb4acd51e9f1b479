// LZSS decode against zlib's inflate of the same content, and the encoder's throughput.
// Prints, after the table, the ratio of LZSS decode speed to inflate speed for each content.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "archive/lzss.h"
#include "tests/archive/test_data.h"

namespace {

using namespace qelta;

// Two generated contents are each packed once with LZSS and once with zlib, and the benchmarks
// then unpack them or encode the raw bytes again. Get builds everything on its first call and
// afterwards hands out read-only references, so preparation stays outside the timing loops. A
// content's name ties the parts together: it is the key in Get's map, the benchmark's argument and
// the end of the benchmark's name, by which the reporter pairs the two decoders.
struct Content {
  std::vector<uint8_t> raw;
  std::vector<uint8_t> lzss;
  std::vector<uint8_t> deflated;
};

std::vector<uint8_t> Deflate(const std::vector<uint8_t>& raw) {
  // compressBound is the worst case for this length. compress2 takes size as the capacity and
  // replaces it with the bytes written, to which the buffer is then cut.
  uLongf size = compressBound(raw.size());
  std::vector<uint8_t> out(size);
  if (compress2(out.data(), &size, raw.data(), raw.size(), 9) != Z_OK) std::abort();
  out.resize(size);
  return out;
}

// The first call packs both contents, whichever is asked for. An unknown name throws from at().
const Content& Get(const std::string& name) {
  static std::map<std::string, Content> contents = [] {
    std::map<std::string, Content> m;
    m["script"].raw = test::ScriptLikeData(4 << 20, 11);
    m["image"].raw = test::ImageLikeData(1600, 1800, 12);
    for (auto& [name, c] : m) {
      c.lzss = LzssArchiveBlock(c.raw);
      c.deflated = Deflate(c.raw);
    }
    return m;
  }();
  return contents.at(name);
}

void BM_LzssDecode(benchmark::State& state, const std::string& name) {
  const Content& c = Get(name);
  std::vector<uint8_t> out(c.raw.size());
  for (auto _ : state) {
    if (!LzssDecode(c.lzss, out)) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(out.data());
  }
  // Compared once after the loop, so the check costs no measured time.
  if (out != c.raw) state.SkipWithError("decoded data differ");
  state.SetBytesProcessed(int64_t(state.iterations()) * c.raw.size());
  // Packed size as a percentage of the raw size: 1 MiB from 4 MiB shows 25.
  state.counters["ratio%"] = 100.0 * c.lzss.size() / c.raw.size();
}

void BM_Inflate(benchmark::State& state, const std::string& name) {
  const Content& c = Get(name);
  std::vector<uint8_t> out(c.raw.size());
  for (auto _ : state) {
    // Set anew in each iteration, because uncompress reads it as the capacity and overwrites it
    // with the length produced.
    uLongf size = out.size();
    if (uncompress(out.data(), &size, c.deflated.data(), c.deflated.size()) != Z_OK) {
      state.SkipWithError("inflate failed");
    }
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * c.raw.size());
  state.counters["ratio%"] = 100.0 * c.deflated.size() / c.raw.size();
}

void BM_LzssEncode(benchmark::State& state, const std::string& name) {
  const Content& c = Get(name);
  // Leaves room for data that does not shrink: an eighth more is one extra bit per byte, plus 16
  // bytes. For 4 MiB that makes 4,718,608 bytes.
  std::vector<uint8_t> out(c.raw.size() + c.raw.size() / 8 + 16);
  for (auto _ : state) benchmark::DoNotOptimize(LzssEncode(c.raw, out));
  state.SetBytesProcessed(int64_t(state.iterations()) * c.raw.size());
}

// Keeps each run's time per iteration so that the ratios can be printed at the end.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    // Only the two decoders are compared, and both keep the default time unit; the encoder's times
    // are in milliseconds and must not be mixed with them.
    for (const Run& run : runs) seconds_[run.benchmark_name()] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  void PrintRatios() const {
    for (const char* name : {"script", "image"}) {
      auto lzss = seconds_.find(std::string("LzssDecode/") + name);
      auto zlib = seconds_.find(std::string("Inflate/") + name);
      if (lzss == seconds_.end() || zlib == seconds_.end()) continue;
      // Both decoders produce the same raw bytes, so the inverse ratio of times is the ratio of
      // speeds: inflate at 12 and LZSS at 4 prints 3.00.
      std::printf("%s: LZSS decode is %.2f times as fast as inflate\n", name, zlib->second / lzss->second);
    }
  }

 private:
  std::map<std::string, double> seconds_;
};

}  // namespace

int main(int argc, char** argv) {
  for (const char* name : {"script", "image"}) {
    benchmark::RegisterBenchmark((std::string("LzssDecode/") + name).c_str(), BM_LzssDecode, name);
    benchmark::RegisterBenchmark((std::string("Inflate/") + name).c_str(), BM_Inflate, name);
    benchmark::RegisterBenchmark((std::string("LzssEncode/") + name).c_str(), BM_LzssEncode, name)
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  benchmark::Shutdown();
  return 0;
}
