// Streamed channels play the same samples as channels loaded whole, looping included.
#include <gtest/gtest.h>

#include <cmath>

#include "sound/ogg_decode.h"
#include "sound/sound_files.h"
#include "sound/sound_state.h"
#include "support/asm.h"
#include "support/engine_harness.h"

namespace qelta::test {
namespace {

// True when the frames around the time are not all silent.
bool HeardAt(const std::vector<int16_t>& mix, double seconds) {
  const size_t at = static_cast<size_t>(seconds * 44100) * 2;
  for (size_t i = at; i < at + 2000 && i < mix.size(); ++i)
    if (mix[i] != 0) return true;
  return false;
}

struct Played {
  std::vector<int16_t> mix;
  bool streamed = false;
};

// Plays the file on channel 0 with _dsound_stream (flag 1 streams, 0 loads whole).
Played Play(const std::vector<uint8_t>& file, int flag, int loop, int ms) {
  Harness h;
  h.audio_dump = h.dir / "mix.wav";
  WriteFile(h.dir / "LONG.SND", file);
  Played p;
  h.at_end = [&](Engine& e) { p.streamed = e.sound.channels[0].stream != nullptr; };
  h.Run(Asm("_dsound_init\n_dsound_stream " + std::to_string(flag) + ", 0, \"LONG.SND\", 0, " + std::to_string(loop) +
                ", 0, -1\n_wait " + std::to_string(ms) + "\n_end\n"),
        4000);
  EXPECT_TRUE(h.boxes().empty()) << h.boxes()[0];
  p.mix = DumpSamples(h.audio_dump);
  return p;
}

TEST(Streams, ALongWaveStreamsAsItPlaysWholeAndLoopsTheSame) {
  // 1.25 MiB of 96 kHz stereo: 3.4 s, played one and a half times.
  std::vector<int16_t> samples(2 * 327680);
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<int16_t>(i * 2654435761u >> 17);
  const auto file = WaveFile(2, 96000, 16, Pcm16(samples));
  const Played streamed = Play(file, 1, 1, 5200);
  const Played whole = Play(file, 0, 1, 5200);
  EXPECT_TRUE(streamed.streamed);
  EXPECT_FALSE(whole.streamed);
  ASSERT_EQ(streamed.mix.size(), whole.mix.size());
  EXPECT_TRUE(streamed.mix == whole.mix);
  EXPECT_TRUE(HeardAt(streamed.mix, 4.5));  // the second pass
}

TEST(Streams, ALongStereoWa1StreamsBothChannelsAsAWholeDecodeGivesThem) {
  // 4 MiB decoded (1 Mi frames at 96 kHz, 10.9 s) from 1 MiB of codes.
  std::vector<uint8_t> codes(1 << 20);
  for (size_t i = 0; i < codes.size(); ++i) codes[i] = static_cast<uint8_t>((i * 40503u) >> 7);
  const auto file = Wa1File(8, 2, 96000, 16, 4u << 20, codes);
  const Played streamed = Play(file, 1, 0, 11000);
  const Played whole = Play(file, 0, 0, 11000);
  EXPECT_TRUE(streamed.streamed);
  ASSERT_EQ(streamed.mix.size(), whole.mix.size());
  EXPECT_TRUE(streamed.mix == whole.mix);
  EXPECT_TRUE(HeardAt(streamed.mix, 10.5));
  EXPECT_FALSE(HeardAt(streamed.mix, 10.99));  // played once
}

TEST(Streams, AnOggFileGivenToStreamIsDecodedWholeAndPlays) {
  std::vector<int16_t> tone(2 * 22050);
  for (size_t i = 0; i < tone.size(); ++i) tone[i] = static_cast<int16_t>(9000 * std::sin(i * 0.03));
  const Played p = Play(EncodeOggVorbis(tone, 2, 44100), 1, 0, 300);
  EXPECT_FALSE(p.streamed);
  EXPECT_TRUE(HeardAt(p.mix, 0.2));
}

TEST(Streams, AShortWaveGivenToStreamIsLoadedWhole) {
  // 600 KiB: below the 1 MiB a stream needs.
  const auto file = WaveFile(2, 44100, 16, std::vector<uint8_t>(600 * 1024, 3));
  EXPECT_FALSE(Play(file, 1, 0, 100).streamed);
}

}  // namespace
}  // namespace qelta::test
