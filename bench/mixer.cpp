// The mixer's cost: a minute of output from four channels (at 44.1, 22.05, 48 and 11.025 kHz,
// 8 and 16 bits, mono and stereo, each at a gain of its own) and the CD bus (a stream ring kept
// full), rendered in the SDL device's blocks of 512 frames; and, apart, a minute of a MIDI song
// rendered by the synthesiser. Prints each as a fraction of one core's real time.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "sound/midi_file.h"
#include "sound/midi_synth.h"
#include "sound/mixer.h"

namespace {

using namespace qelta;

// Each iteration renders a whole minute of sound block by block, so its time can be set directly
// against 60 seconds. One benchmark sets up a mixer with looped tones and tops up a ring between
// blocks; the other plays a generated song through a synthesiser. The block loops round up: 5168
// blocks of 512 make 2,646,016 frames, 16 more than the minute.
constexpr size_t kMinute = 60 * 44100;
constexpr size_t kBlock = 512;

std::vector<uint8_t> Tone(size_t frames, int channels, int bits, double hz, uint32_t rate) {
  std::vector<uint8_t> bytes(frames * channels * bits / 8);
  for (size_t i = 0; i < frames * channels; ++i) {
    // Samples are interleaved, and i / channels is the frame number, so all channels of a frame
    // get the same value: in stereo, i = 6 and i = 7 both belong to frame 3.
    const double v = std::sin(2 * M_PI * hz * (i / channels) / rate);
    if (bits == 16) {
      const int16_t s = static_cast<int16_t>(12000 * v);
      // Low byte first: 12000 is 0x2EE0 and is stored as E0, 2E.
      bytes[2 * i] = static_cast<uint8_t>(s);
      bytes[2 * i + 1] = static_cast<uint8_t>(s >> 8);
    } else {
      // 8-bit samples are unsigned around 128, here from 68 to 188.
      bytes[i] = static_cast<uint8_t>(128 + 60 * v);
    }
  }
  return bytes;
}

// The view points into bytes, so a Source may be moved, which keeps the vector's buffer, but a
// copy's view would still point at the original.
struct Source {
  std::vector<uint8_t> bytes;
  PcmView view;
};

void BM_FourChannelsAndCd(benchmark::State& state) {
  // Static, so the tones are made once and outlive every mixer whose voices refer to them.
  static std::vector<Source> sources = [] {
    struct Spec {
      int channels, bits;
      uint32_t rate;
    } specs[] = {{2, 16, 44100}, {1, 16, 22050}, {2, 16, 48000}, {1, 8, 11025}};
    std::vector<Source> s;
    for (const Spec& spec : specs) {
      Source src;
      // At 330 Hz this is 2310 whole cycles, so the loop joins without a jump.
      const size_t frames = spec.rate * 7;  // seven seconds, looped
      src.bytes = Tone(frames, spec.channels, spec.bits, 330, spec.rate);
      src.view = {src.bytes.data(), frames, static_cast<uint8_t>(spec.channels), static_cast<uint8_t>(spec.bits), spec.rate};
      s.push_back(std::move(src));
    }
    return s;
  }();
  std::vector<int16_t> cd_audio(2 * 44100);
  for (size_t i = 0; i < cd_audio.size(); ++i) cd_audio[i] = static_cast<int16_t>(8000 * std::sin(i * 0.01));
  std::vector<int16_t> out(2 * kBlock);
  for (auto _ : state) {
    Mixer mixer;
    SampleRing ring(1 << 16, 2, 44100);
    {
      // The lock covers only the voice setup and is released at the closing brace, before the
      // first Render.
      auto lock = mixer.Lock();
      for (int i = 0; i < 4; ++i) {
        Voice& v = mixer.voice(i);
        v.pcm = sources[static_cast<size_t>(i)].view;
        v.loop = true;
        v.playing = true;
        v.gain = 0.3f + 0.1f * i;
      }
      Voice& cd = mixer.voice(5);
      cd.ring = &ring;
      cd.bus = Bus::Cd;
      cd.playing = true;
      mixer.SetBusGain(Bus::Cd, 0.8f);
    }
    size_t fed = 0;
    for (size_t done = 0; done < kMinute; done += kBlock) {
      // The feeder's share: keeping the ring full is a copy.
      while (ring.Writable() >= 4096) {
        // Two values per frame, hence the factor 2. The start is at most frame 39,999, so 4096
        // frames end by 44,095, within the 44,100 of cd_audio.
        ring.Write(cd_audio.data() + 2 * (fed % 40000), 4096);
        fed += 4096;
      }
      mixer.Render(out.data(), kBlock);
      benchmark::DoNotOptimize(out.data());
    }
  }
}

void BM_SynthMinute(benchmark::State& state) {
  // Chords every half second over the minute.
  std::vector<MidiNote> notes;
  for (uint32_t t = 0; t < 60000; t += 500) {
    // The chord shifts up by 0 to 4 keys in turn: at t = 1500 the shift is 3, giving 63, 67 and
    // 70.
    for (uint8_t key : {60, 64, 67}) notes.push_back({t, 450, static_cast<uint8_t>(key + (t / 500) % 5), 90, 0});
    notes.push_back({t, 250, 36, 100, 9});
  }
  const uint8_t programs[] = {0};
  const std::vector<uint8_t> song = MakeMidiFile(notes, 60000, programs);
  std::string error;
  // Created once before the loop, so opening the soundfont is not part of the measured minute. Any
  // error text skips the benchmark.
  MidiSynth synth(kDefaultSoundfonts[0], &error);
  if (!error.empty()) {
    state.SkipWithError(error.c_str());
    return;
  }
  std::vector<float> out(2 * kBlock);
  for (auto _ : state) {
    // Inside the timed loop, so starting the song counts towards the minute.
    synth.Play(song, 1, static_cast<uint32_t>(state.iterations()) + 1);
    for (size_t done = 0; done < kMinute; done += kBlock) {
      synth.Render(out.data(), kBlock);
      benchmark::DoNotOptimize(out.data());
    }
  }
}

class FractionReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    // Dividing by 1000 gives seconds only because main registers both benchmarks in milliseconds;
    // another unit there would falsify the fractions.
    for (const Run& run : runs) seconds_[run.benchmark_name()] = run.GetAdjustedRealTime() / 1000.0;
    ConsoleReporter::ReportRuns(runs);
  }
  void PrintFractions() const {
    for (const auto& [name, seconds] : seconds_) {
      // The 60 is the length of the rendered sound: 0.6 s of work prints as 1.000 %.
      std::printf("%s: a minute of output takes %.3f s, %.3f %% of one core\n", name.c_str(), seconds,
                  100.0 * seconds / 60.0);
    }
  }

 private:
  std::map<std::string, double> seconds_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::RegisterBenchmark("FourChannelsAndCd", BM_FourChannelsAndCd)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("SynthMinute", BM_SynthMinute)->Unit(benchmark::kMillisecond);
  benchmark::Initialize(&argc, argv);
  FractionReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintFractions();
  benchmark::Shutdown();
  return 0;
}
