// The mixer core and the headless sink's frame count.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include <chrono>
#include <thread>

#include "platform/headless/headless_audio.h"
#include "sound/feeder.h"
#include "sound/mixer.h"
#include "sound/sound_files.h"

namespace qelta::test {
namespace {

// Checks the mixer's output sample by sample, then the frame count of the headless sink and the
// feeder that fills stream rings. Voices are set up under the mixer's lock, which is released
// before Render is called. A voice takes its samples either from PCM bytes the test owns or from a
// SampleRing, and when it ends it reports the generation it was started with. The buffer starts at
// 0x5555, so frames that Render leaves unwritten can't pass for silence.
std::vector<int16_t> Render(Mixer& m, size_t frames) {
  std::vector<int16_t> out(2 * frames, 0x5555);
  m.Render(out.data(), frames);
  return out;
}

// The voice is given a pointer into the caller's bytes, so they must stay alive and unchanged
// while it is rendered. Its length is in frames: 12000 bytes of 16-bit stereo at 4 bytes a frame
// are 3000.
void PlayPcm(Mixer& m, int index, const std::vector<uint8_t>& bytes, uint8_t channels, uint8_t bits, uint32_t rate,
             bool loop = false) {
  auto lock = m.Lock();
  Voice& v = m.voice(index);
  // Clears what an earlier play left, as a test may use the same voice twice.
  v = Voice{};
  v.pcm = {bytes.data(), bytes.size() / (channels * bits / 8), channels, bits, rate};
  v.loop = loop;
  v.playing = true;
  v.generation = 7;
}

TEST(Mixer, SamplesAtTheOutputRatePassUnchangedAtUnityGain) {
  Mixer m;
  std::vector<int16_t> samples;
  for (int i = 0; i < 3000; ++i) {
    // Left climbs from -32000 to 30979, inside 16 bits, and right falls from 0, so swapped
    // channels would show.
    samples.push_back(static_cast<int16_t>(i * 21 - 32000));
    samples.push_back(static_cast<int16_t>(-i));
  }
  const std::vector<uint8_t> bytes = Pcm16(samples);
  PlayPcm(m, 0, bytes, 2, 16, 44100);
  std::vector<int16_t> out = Render(m, 3000);
  EXPECT_EQ(out, samples);
  // Past its end the voice is silent and says which play ended.
  const std::vector<int16_t> after = Render(m, 10);
  EXPECT_EQ(after, std::vector<int16_t>(20, 0));
  auto lock = m.Lock();
  EXPECT_FALSE(m.voice(0).playing);
  EXPECT_EQ(m.voice(0).ended_generation, 7u);
}

TEST(Mixer, MonoEightBitAndSlowerRatesMeetTheOutputFormat) {
  Mixer m;
  // 8-bit mono: (x - 128) * 256 on both sides.
  const std::vector<uint8_t> eight = {0x80, 0xFF, 0x00};
  PlayPcm(m, 1, eight, 1, 8, 44100);
  // 0xFF gives 127 * 256 = 32512 and 0x00 gives -32768.
  EXPECT_EQ(Render(m, 3), (std::vector<int16_t>{0, 0, 32512, 32512, -32768, -32768}));
  // 22 050 Hz: every second output frame lies halfway between two source frames.
  const std::vector<uint8_t> half = Pcm16({1000, 3000, -1000});
  PlayPcm(m, 1, half, 1, 16, 22050);
  // (1000 + 3000) / 2 = 2000 and (3000 - 1000) / 2 = 1000; the last source frame has no successor,
  // so it is held for both of its output frames.
  EXPECT_EQ(Render(m, 6), (std::vector<int16_t>{1000, 1000, 2000, 2000, 3000, 3000, 1000, 1000, -1000, -1000,
                                                 -1000, -1000}));
}

TEST(Mixer, ALoopStartsAgainAndGainsMultiply) {
  Mixer m;
  const std::vector<uint8_t> bytes = Pcm16({100, 200, 300});
  PlayPcm(m, 2, bytes, 1, 16, 44100, true);
  {
    auto lock = m.Lock();
    m.voice(2).gain = 0.5f;
    m.SetBusGain(Bus::Wave, 0.5f);
  }
  std::vector<int16_t> out = Render(m, 7);
  // Voice and bus gain multiply to 0.25, so 100 becomes 25. Seven frames are two full passes of
  // three and the first of a third.
  EXPECT_EQ(out, (std::vector<int16_t>{25, 25, 50, 50, 75, 75, 25, 25, 50, 50, 75, 75, 25, 25}));
  auto lock = m.Lock();
  EXPECT_TRUE(m.voice(2).playing);
}

TEST(Mixer, VoicesAddUpAndClipAtSixteenBits) {
  Mixer m;
  const std::vector<uint8_t> loud = Pcm16({30000, -30000});
  PlayPcm(m, 0, loud, 1, 16, 44100);
  PlayPcm(m, 3, loud, 1, 16, 44100);
  // The sums of 60000 and -60000 must be clipped; wrapping would flip their sign.
  EXPECT_EQ(Render(m, 2), (std::vector<int16_t>{32767, 32767, -32768, -32768}));
}

TEST(Mixer, AStreamPlaysWhatItsRingHoldsThenEnds) {
  Mixer m;
  SampleRing ring(16, 2, 44100);
  const std::vector<int16_t> frames = {1, -1, 2, -2, 3, -3};
  // Write counts frames, not samples: 3 stands for the six values.
  ring.Write(frames.data(), 3);
  {
    auto lock = m.Lock();
    Voice& v = m.voice(5);
    v.ring = &ring;
    v.playing = true;
    v.generation = 3;
  }
  // A ring that runs dry before its end leaves silence and waits for more.
  EXPECT_EQ(Render(m, 4), (std::vector<int16_t>{1, -1, 2, -2, 3, -3, 0, 0}));
  ring.Write(frames.data(), 1);
  // Marked while a frame is still unread, so the voice must play it out before it ends.
  ring.MarkEnd();
  EXPECT_EQ(Render(m, 2), (std::vector<int16_t>{1, -1, 0, 0}));
  auto lock = m.Lock();
  EXPECT_FALSE(m.voice(5).playing);
  EXPECT_EQ(m.voice(5).ended_generation, 3u);
}

TEST(HeadlessAudio, ProducesTheFramesDueByVirtualTime) {
  struct Counter : AudioSource {
    uint64_t frames = 0;
    void Render(int16_t*, size_t n) override { frames += n; }
  } counter;
  // The sink keeps a pointer to this clock, so assigning to it is what moves time.
  uint64_t now_us = 0;
  HeadlessAudio sink(&now_us);
  ASSERT_TRUE(sink.Open(&counter));
  // floor(t x 44100 / 1000) by time t in milliseconds; microseconds below a millisecond wait.
  const std::pair<uint64_t, uint64_t> steps[] = {{999, 0}, {1000, 44}, {55'000, 2425}, {55'999, 2425},
                                                 {1'000'000, 44100}, {3'600'000'000, 158'760'000}};
  // The totals count from time zero, so fractions are never lost step by step: 55 ms is 2425.5
  // frames, cut to 2425, yet a full second gives exactly 44100.
  for (auto [us, frames] : steps) {
    now_us = us;
    sink.CatchUp();
    EXPECT_EQ(sink.produced(), frames) << us;
    EXPECT_EQ(counter.frames, frames) << us;
  }
}

}  // namespace
}  // namespace qelta::test

namespace qelta::test {
namespace {

// Writes frames of one value until its ring is full, counting its fills.
class CountingJob : public StreamJob {
 public:
  CountingJob() : StreamJob(std::make_unique<SampleRing>(64, 1, 44100)) {}
  void Fill() override {
    ++fills;
    const int16_t one = 1;
    // A write that takes nothing means the ring is full; the cancelled check lets a removed job
    // leave the loop early.
    while (!cancelled() && ring().Write(&one, 1) == 1) {
    }
  }
  // Atomic because the feeder's thread may count while a test reads.
  std::atomic<int> fills{0};
};

TEST(Feeder, ItsThreadKeepsRingsFullAndLetsGoOfARemovedJob) {
  auto job = std::make_shared<CountingJob>();
  // Watches the job without owning it, to show when the last reference is gone.
  std::weak_ptr<CountingJob> watch = job;
  {
    Feeder feeder(true);
    feeder.Add(job);
    // Waits at most about a second (500 x 2 ms), so a feeder that never fills fails the test
    // instead of hanging it.
    for (int i = 0; i < 500 && job->ring().Writable() > 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_EQ(job->ring().Writable(), 0u);
    feeder.Remove(job.get());
    EXPECT_TRUE(job->cancelled());
    // The test's own reference must go first, or the watch could never expire.
    job.reset();
    // The feeder's own reference goes with the round that held it.
    for (int i = 0; i < 500 && !watch.expired(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_TRUE(watch.expired());
  }  // the thread is joined here
}

TEST(Feeder, WithoutAThreadItFillsWhenAsked) {
  auto job = std::make_shared<CountingJob>();
  Feeder feeder(false);
  feeder.Add(job);
  // Adding a job does not fill it when there is no thread.
  EXPECT_EQ(job->fills.load(), 0);
  feeder.FillAll();
  EXPECT_EQ(job->fills.load(), 1);
  EXPECT_EQ(job->ring().Readable(), job->ring().capacity());
}

}  // namespace
}  // namespace qelta::test
