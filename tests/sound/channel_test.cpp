// The four channels and the memory player: lengths, playing flags on the virtual clock, loops,
// stops, priorities, what freeing frees, and the samples as the mixer gives them out.
#include <gtest/gtest.h>

#include "sound/memory_player.h"
#include "sound/sound_files.h"
#include "sound/sound_state.h"
#include "support/asm.h"
#include "support/engine_harness.h"

namespace qelta::test {
namespace {

// A second of 16-bit mono at 44.1 kHz.
const std::vector<int16_t> kSecond = Ramp(44100);

// Plays a sound on channel 0 and polls it on every tick until it stops: R20 the time it
// started, R21 the time the channel was first found silent.
constexpr const char* kPlayAndWatch = R"(
      _continuous_run_on
      _dsound_init
      _load_sound 0, "S.WAV"
      _dsound_set 0, 0
      _dsound_length R22, 0
      _dsound_play 0, 0, 0
      _get_time R20
      _dsound_playing R10, 0
      while R10 == 1
        _wait 1
        _dsound_playing R10, 0
      endwhile
      _get_time R21
      _end
)";

// The second-long sound was heard for its length, and not a tick longer.
void ExpectHeardForASecond(const Harness& h) {
  ASSERT_TRUE(h.boxes().empty()) << h.boxes()[0];
  EXPECT_EQ(h.reg(22), 1000);
  const int32_t heard = h.reg(21) - h.reg(20);
  EXPECT_GE(heard, 1000);
  EXPECT_LT(heard, 1000 + 55);
}

TEST(Channels, APlayingFlagDropsWithinOneTickOfTheSoundsLength) {
  Harness h;
  WriteFile(h.dir / "S.WAV", WaveFile(1, 44100, 16, Pcm16(kSecond)));
  h.Run(Asm(kPlayAndWatch));
  ExpectHeardForASecond(h);
}

TEST(Channels, WithoutTheirOutputChannelsPlayThroughTheMemoryPlayer) {
  // -dsn: the channels' output is never used; _dsound_init does nothing and _dsound_ready says 0.
  Harness h;
  h.words = {"-dsn"};
  WriteFile(h.dir / "S.WAV", WaveFile(1, 44100, 16, Pcm16(kSecond)));
  h.Run(Asm(std::string("_dsound_ready R23\n") + kPlayAndWatch));
  EXPECT_EQ(h.reg(23), 0);
  ExpectHeardForASecond(h);
}

TEST(Channels, ALoopPlaysOnUntilStopped) {
  Harness h;
  h.audio_dump = h.dir / "mix.wav";
  WriteFile(h.dir / "S.WAV", WaveFile(1, 44100, 16, Pcm16(Ramp(4410))));  // 100 ms
  h.Run(Asm(R"(
      _dsound_init
      _load_sound 0, "S.WAV"
      _dsound_set 1, 0
      _dsound_play 1, 1, 0
      _wait 500
      _dsound_playing R10, 1
      _dsound_stop 1
      _dsound_playing R11, 1
      _dsound_play 1, 0, 0
      _wait 500
      _dsound_playing R12, 1
      _end
  )"));
  EXPECT_EQ(h.reg(10), 1);
  EXPECT_EQ(h.reg(11), 0);
  EXPECT_EQ(h.reg(12), 0);
  // The looped sound repeats sample for sample.
  const std::vector<int16_t> mix = DumpSamples(h.audio_dump);
  const long start = FirstSoundFrame(mix);
  ASSERT_GE(start, 0);
  for (size_t k = 0; k < 3 * 4410; ++k) {
    ASSERT_EQ(mix[2 * (start + k)], Ramp(4410)[k % 4410]) << k;
  }
}

TEST(Channels, ASoundAppearsSampleForSampleInTheDumpAtFullVolume) {
  // Method 4 decodes 238, 806, -551, -335; each channel sends the mono samples to both sides.
  for (const char* play : {"_dsound_init\n_dsound_set 2, 0\n_dsound_play 2, 0, 0\n", "_play_sound 0, 1\n"}) {
    SCOPED_TRACE(play);
    Harness h;
    h.audio_dump = h.dir / "mix.wav";
    std::vector<uint8_t> stream = {0xBF, 0xBF, 0x3F, 0x02};
    WriteFile(h.dir / "V.WA1", Wa1File(4, 1, 44100, 16, 8, stream));
    h.Run(Asm(std::string("_load_sound 0, \"V.WA1\"\n") + play + "_wait 100\n_end\n"));
    const std::vector<int16_t> mix = DumpSamples(h.audio_dump);
    const long start = FirstSoundFrame(mix);
    ASSERT_GE(start, 0);
    // It starts at the frame of the first tick, when the script ran.
    EXPECT_EQ(start, 2425);  // floor(55 x 44100 / 1000)
    const std::vector<int16_t> heard(mix.begin() + 2 * start, mix.begin() + 2 * start + 10);
    EXPECT_EQ(heard, (std::vector<int16_t>{238, 238, 806, 806, -551, -551, -335, -335, 0, 0}));
  }
}

TEST(Channels, TheMemoryPlayersPriorityRules) {
  struct Case {
    int mode, level, priority;
    bool plays;
  } cases[] = {
      {0, 2, 1, false}, {0, 2, 2, true}, {0, 2, 3, true},
      {1, 2, 1, false}, {1, 2, 2, true}, {1, 2, 3, false},
      {2, 0, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.mode) + " " + std::to_string(c.level) + " " + std::to_string(c.priority));
    Harness h;
    h.words = {"/dsn"};
    WriteFile(h.dir / "S.WAV", WaveFile(1, 44100, 16, Pcm16(kSecond)));
    h.Run(Asm("_dsound_priority " + std::to_string(c.mode) + ", " + std::to_string(c.level) +
              "\n_dsound_load 0, \"S.WAV\", 4\n_dsound_play 0, 0, " + std::to_string(c.priority) +
              "\n_dsound_playing R10, 0\n_end\n"));
    EXPECT_EQ(h.reg(10), c.plays ? 1 : 0);
  }
}

TEST(Channels, TheMemoryPlayerWaitsForASynchronousSoundAndKeepsOneWithTheNoStopFlag) {
  Harness h;
  WriteFile(h.dir / "S.WAV", WaveFile(1, 44100, 16, Pcm16(kSecond)));
  bool playing = false;
  h.at_end = [&](Engine& e) { playing = MemoryPlayerPlaying(e); };
  h.Run(Asm(R"(
      _load_sound 0, "S.WAV"
      _get_time R20
      _play_sound 0, 0
      _get_time R21
      _play_sound 0, 9
      _play_sound 1, 17
      _get_time R22
      _end
  )"));
  EXPECT_EQ(h.reg(21) - h.reg(20), 1000);  // played to its end before the script went on
  EXPECT_EQ(h.reg(22), h.reg(21));         // asynchronous plays do not wait
  EXPECT_TRUE(playing);                    // the empty slot 1 with "no stop" left the loop alone
}

TEST(Channels, FreeingAChannelFreesOnlyTheImageItLoadedItself) {
  struct Case {
    const char* what;
    const char* words;
    const char* script;
    bool image_kept;
  } cases[] = {
      {"loaded into its own samples", "", "_dsound_init\n_load_sound 5, \"B.WAV\"\n_dsound_load 0, \"A.WAV\", 5\n", true},
      {"loaded into the image, then loaded over", "-dsn", "_dsound_load 0, \"A.WAV\", 5\n_load_sound 5, \"B.WAV\"\n", true},
      {"loaded into the image", "-dsn", "_dsound_load 0, \"A.WAV\", 5\n", false},
      {"filled from the image", "-dsn", "_load_sound 5, \"B.WAV\"\n_dsound_set 0, 5\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Harness h;
    if (*c.words) h.words = {c.words};
    WriteFile(h.dir / "A.WAV", WaveFile(1, 8000, 8, {1, 2}));
    WriteFile(h.dir / "B.WAV", WaveFile(1, 8000, 8, {3, 4, 5}));
    bool kept = false;
    h.at_end = [&](Engine& e) { kept = e.sound.images[5] != nullptr; };
    h.Run(Asm(std::string(c.script) + "_dsound_free 0\n_end\n"));
    EXPECT_EQ(kept, c.image_kept);
  }
}

TEST(Channels, AFileTheChannelCannotTakeLeavesItFreeAndTheGameGoesOn) {
  Harness h;
  WriteFile(h.dir / "BAD.WA1", Wa1File(6, 1, 22050, 16, 4, {0x77}));
  h.Run(Asm(R"(
      _dsound_init
      _dsound_load 0, "BAD.WA1", 1
      _dsound_play 0, 0, 0
      _dsound_playing R10, 0
      _dsound_length R11, 0
      _let R12, 1
      _end
  )"));
  EXPECT_TRUE(h.boxes().empty()) << h.boxes()[0];
  EXPECT_EQ(h.reg(10), 0);
  EXPECT_EQ(h.reg(11), 0);
  EXPECT_EQ(h.reg(12), 1);
  bool said = false;
  for (const auto& l : h.log.lines) said = said || l.find("sound channel 0 stays free: BAD.WA1") != std::string::npos;
  EXPECT_TRUE(said);
}

TEST(Channels, ChannelAndImageIndicesOutsideTheirTablesAreScriptErrors) {
  struct Case {
    const char* script;
    const char* message;
  } cases[] = {
      {"_dsound_play 4, 0, 0", "sound channel 4 outside 0-3"},
      {"_dsound_playing R1, -1", "sound channel -1 outside 0-3"},
      {"_dsound_set 0, 256", "sound image 256 outside 0-255"},
      {"_play_sound 300, 1", "sound image 300 outside 0-255"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    Harness h;
    h.Run(Asm(std::string(c.script) + "\n_end\n"));
    ASSERT_EQ(h.boxes().size(), 1u);
    EXPECT_NE(h.boxes()[0].find(c.message), std::string::npos) << h.boxes()[0];
  }
}

}  // namespace
}  // namespace qelta::test

namespace qelta::test {
namespace {

TEST(Channels, StoppingWaitsTheMuteWaitWithTheChannelSilenced) {
  Harness h;
  h.audio_dump = h.dir / "mix.wav";
  WriteFile(h.dir / "S.WAV", WaveFile(1, 44100, 16, Pcm16(std::vector<int16_t>(44100, 9000))));
  h.at_start = [](Engine& e) { e.sound.settings.mute_wait_ms = 200; };
  h.Run(Asm(R"(
      _dsound_init
      _load_sound 0, "S.WAV"
      _sound_length R30, 0
      _dsound_set 0, 0
      _dsound_play 0, 0, 0
      _wait 100
      _get_time R20
      _dsound_stop 0
      _get_time R21
      _dsound_playing R10, 0
      _end
  )"));
  EXPECT_EQ(h.reg(30), 1000);
  EXPECT_EQ(h.reg(21) - h.reg(20), 200);
  EXPECT_EQ(h.reg(10), 0);
  // Heard until the stop began, silent through the wait.
  const std::vector<int16_t> mix = DumpSamples(h.audio_dump);
  const long start = FirstSoundFrame(mix);
  ASSERT_GT(start, 0);
  long last = start;
  for (size_t i = 2 * start; i < mix.size(); i += 2)
    if (mix[i] != 0) last = static_cast<long>(i / 2);
  const long stop = static_cast<long>(int64_t(h.reg(20)) * 44100 / 1000);
  EXPECT_EQ(last, stop - 1);
}

}  // namespace
}  // namespace qelta::test
