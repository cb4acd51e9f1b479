// WA1 decoding of a minute of 44.1 kHz stereo ADPCM against libsndfile decoding an IMA ADPCM
// WAVE file of the same minute from memory. Prints the ratio of the two times.
#include <benchmark/benchmark.h>
#include <sndfile.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "sound/wa1.h"
#include "sound/wa1_encode.h"

namespace {

using namespace qelta;

// A frame is one sample for each of the two channels, so the minute holds 2,646,000 frames and
// twice as many samples.
constexpr size_t kFrames = 60 * 44100;

// A minute of music-like stereo: two drifting tones and a little noise.
std::vector<int16_t> Minute() {
  std::vector<int16_t> s(2 * kFrames);
  uint32_t noise = 1;
  for (size_t i = 0; i < kFrames; ++i) {
    // Unsigned arithmetic wraps modulo 2^32, so the noise is the same on every run.
    noise = noise * 1664525u + 1013904223u;
    const double t = i / 44100.0;
    // The shift keeps the top 12 bits with their sign, -2048 to 2047, which the division brings to
    // -1 up to just under 1.
    const double n = (int32_t(noise) >> 20) / 2048.0;
    // The peak is at most 9000 + 4000 + 300 = 13300, so the cast to 16 bits cannot overflow.
    s[2 * i] = static_cast<int16_t>(9000 * std::sin(2 * M_PI * 220 * t) + 4000 * std::sin(2 * M_PI * 331 * t) + 300 * n);
    s[2 * i + 1] = static_cast<int16_t>(9000 * std::sin(2 * M_PI * 277 * t + 1) + 3000 * std::sin(2 * M_PI * 440 * t) + 300 * n);
  }
  return s;
}

// A memory file for libsndfile's virtual I/O.
struct Memory {
  std::vector<uint8_t> bytes;
  sf_count_t at = 0;
};
sf_count_t Length(void* m) { return static_cast<sf_count_t>(static_cast<Memory*>(m)->bytes.size()); }
// A position before the start is clamped to 0, but one past the end is kept; Read then returns 0
// there and Write fills the gap with zeros.
sf_count_t Seek(sf_count_t offset, int whence, void* p) {
  auto* m = static_cast<Memory*>(p);
  const sf_count_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? m->at : Length(p);
  m->at = std::max<sf_count_t>(0, base + offset);
  return m->at;
}
sf_count_t Read(void* into, sf_count_t count, void* p) {
  auto* m = static_cast<Memory*>(p);
  // Cuts the request to what is left: with 100 bytes, at 90, a request for 40 gives 10.
  const sf_count_t n = std::max<sf_count_t>(0, std::min<sf_count_t>(count, Length(p) - m->at));
  std::memcpy(into, m->bytes.data() + m->at, static_cast<size_t>(n));
  m->at += n;
  return n;
}
sf_count_t Write(const void* from, sf_count_t count, void* p) {
  auto* m = static_cast<Memory*>(p);
  // Grows the file only when the write passes its end, so going back to rewrite a header leaves
  // the rest intact.
  if (m->bytes.size() < static_cast<size_t>(m->at + count)) m->bytes.resize(static_cast<size_t>(m->at + count));
  std::memcpy(m->bytes.data() + m->at, from, static_cast<size_t>(count));
  m->at += count;
  return count;
}
sf_count_t Tell(void* p) { return static_cast<Memory*>(p)->at; }
// The order is fixed by SF_VIRTUAL_IO; the void pointer in each callback is the Memory given to
// sf_open_virtual.
SF_VIRTUAL_IO kIo = {Length, Seek, Read, Write, Tell};

struct Files {
  std::vector<uint8_t> wa1;  // method 8
  Memory ima;
};

// Both files are made once from the same samples, on the first call and before either timed loop.
const Files& Get() {
  static Files files = [] {
    Files f;
    const std::vector<int16_t> pcm = Minute();
    f.wa1 = EncodeWa1(8, 44100, pcm);
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = 2;
    info.format = SF_FORMAT_WAV | SF_FORMAT_IMA_ADPCM;
    SNDFILE* out = sf_open_virtual(&kIo, SFM_WRITE, &info, &f.ima);
    if (!out) std::abort();
    sf_writef_short(out, pcm.data(), kFrames);
    // Closing completes the file through the pointer to f.ima, so it has to come before f is
    // returned.
    sf_close(out);
    return f;
  }();
  return files;
}

void BM_Wa1Stereo(benchmark::State& state) {
  const Files& f = Get();
  // The decoder is given the samples only, so the header is skipped here.
  const std::span<const uint8_t> stream = std::span<const uint8_t>(f.wa1).subspan(kWa1HeaderBytes);
  // Two channels of two bytes make 4 bytes a frame.
  std::vector<uint8_t> out(kFrames * 4);
  for (auto _ : state) {
    DecodeWa1Samples(8, stream, out);
    benchmark::DoNotOptimize(out.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * out.size());
  state.counters["input_KiB"] = f.wa1.size() / 1024.0;
}

void BM_SndfileImaAdpcm(benchmark::State& state) {
  // A private copy, because reading moves the position and the shared files are const.
  Memory m = Get().ima;
  std::vector<int16_t> out(kFrames * 2);
  for (auto _ : state) {
    // Rewinds for each pass, as the previous one left the position further on.
    m.at = 0;
    // libsndfile wants format zeroed when opening for reading. Opening, header parsing and closing
    // are all timed here.
    SF_INFO info{};
    SNDFILE* in = sf_open_virtual(&kIo, SFM_READ, &info, &m);
    if (!in || sf_readf_short(in, out.data(), kFrames) != static_cast<sf_count_t>(kFrames)) {
      state.SkipWithError("libsndfile did not decode the minute");
    }
    sf_close(in);
    benchmark::DoNotOptimize(out.data());
  }
  // out counts 16-bit samples, hence the factor 2; both benchmarks thus report the same decoded
  // bytes per pass.
  state.SetBytesProcessed(int64_t(state.iterations()) * out.size() * 2);
  state.counters["input_KiB"] = m.bytes.size() / 1024.0;
}

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) seconds_[run.benchmark_name()] = run.GetAdjustedRealTime();
    ConsoleReporter::ReportRuns(runs);
  }
  void PrintRatios() const {
    // These names must match those registered in main; if either run was filtered out, nothing is
    // printed.
    auto ours = seconds_.find("Wa1Stereo"), theirs = seconds_.find("SndfileImaAdpcm");
    if (ours == seconds_.end() || theirs == seconds_.end()) return;
    // Below 1 means WA1 is the faster: 5 ms against 10 ms prints 0.50.
    std::printf("a minute of stereo ADPCM: WA1 decode time / libsndfile IMA ADPCM decode time = %.2f\n",
                ours->second / theirs->second);
  }

 private:
  std::map<std::string, double> seconds_;
};

}  // namespace

int main(int argc, char** argv) {
  // Registration has to precede RunSpecifiedBenchmarks, and both use one unit so that it cancels
  // in the ratio.
  benchmark::RegisterBenchmark("Wa1Stereo", BM_Wa1Stereo)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("SndfileImaAdpcm", BM_SndfileImaAdpcm)->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  benchmark::Shutdown();
  return 0;
}
