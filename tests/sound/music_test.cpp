// Music: MIDI files through the synthesiser in the mixer, and CD ranges from the virtual disc.
#include <gtest/gtest.h>

#include <filesystem>

#include "base/encoding.h"
#include "script/string_registers.h"
#include "sound/midi_file.h"
#include "sound/sound_files.h"
#include "sound/virtual_disc.h"
#include "support/asm.h"
#include "support/engine_harness.h"

namespace qelta::test {
namespace {

// A song of one second: two notes, the track's end at 1000 ms.
std::vector<uint8_t> SecondSong() {
  const MidiNote notes[] = {{0, 400, 60, 100, 0}, {500, 400, 67, 100, 0}};
  return MakeMidiFile(notes, 1000);
}

// Starts the music, then polls its flag on every tick: R20 the start, R21 the first tick it
// was found silent (the script gives up after `limit` ms).
std::string PlayAndWatch(const std::string& play, const std::string& flag, int limit = 20000) {
  return "_continuous_run_on\n" + play + "\n_get_time R20\n" + flag +
         " R10\nwhile R10 == 1\n_wait 1\n" + flag + " R10\n_get_time R21\nif R21 - R20 > " + std::to_string(limit) +
         "\n_let R10, 0\nendif\nendwhile\n_get_time R21\n_end\n";
}

int32_t Heard(const Harness& h) { return h.reg(21) - h.reg(20); }

TEST(Midi, ASongsFlagDropsAtItsEndTimesItsPlays) {
  for (int plays : {1, 3}) {
    SCOPED_TRACE(plays);
    Harness h;
    h.audio_dump = h.dir / "mix.wav";
    WriteFile(h.dir / "SONG.MID", SecondSong());
    h.Run(Asm(PlayAndWatch("PlayMciMidiFIle \"SONG.MID\", " + std::to_string(plays), "_midi_playing")), 4000);
    ASSERT_TRUE(h.boxes().empty()) << h.boxes()[0];
    EXPECT_GE(Heard(h), 1000 * plays);
    EXPECT_LT(Heard(h), 1000 * plays + 55);
    // The synthesiser is heard in the mix, through the mixer.
    EXPECT_GE(FirstSoundFrame(DumpSamples(h.audio_dump)), 2425);
  }
}

TEST(Midi, ASongWithoutEndPlaysUntilStopped) {
  Harness h;
  WriteFile(h.dir / "SONG.MID", SecondSong());
  h.Run(Asm("PlayMciMidiFIle \"SONG.MID\", 0\n_wait 3500\n_midi_playing R10\n_midi_stop\n_midi_playing R11\n_end\n"));
  EXPECT_EQ(h.reg(10), 1);
  EXPECT_EQ(h.reg(11), 0);
}

TEST(Midi, WithoutItsSoundfontMusicIsSilentButKeepsItsTime) {
  Harness h;
  h.audio_dump = h.dir / "mix.wav";
  h.at_start = [&](Engine& e) { e.options.soundfont = h.dir / "none.sf2"; };
  WriteFile(h.dir / "SONG.MID", SecondSong());
  h.Run(Asm("PlayMciMidiFIle \"SONG.MID\", 1\nPlayMciMidiFIle \"SONG.MID\", 2\n" +
            PlayAndWatch("", "_midi_playing")),
        4000);
  ASSERT_TRUE(h.boxes().empty()) << h.boxes()[0];
  EXPECT_GE(Heard(h), 2000);
  EXPECT_LT(Heard(h), 2055);
  EXPECT_EQ(FirstSoundFrame(DumpSamples(h.audio_dump)), -1);
  int said = 0;
  for (const auto& l : h.log.lines) said += l.find("MIDI music stays silent: there is no soundfont") != std::string::npos;
  EXPECT_EQ(said, 1);
}

TEST(Midi, AMissingFileIsAskedAboutAndCancelStopsTheEngine) {
  Harness h;
  h.backend.SetAnswers({"retry", "cancel"});
  h.Run(Asm("PlayMciMidiFIle \"NONE.MID\", 1\n_let R10, 1\n_end\n"));
  ASSERT_EQ(h.boxes().size(), 2u);
  EXPECT_NE(h.boxes()[1].find("PlayMciMidiFIle に失敗しました"), std::string::npos) << h.boxes()[1];
  EXPECT_EQ(h.reg(10), 0);
}

// ---- CD audio ---------------------------------------------------------------------------

TEST(VirtualDisc, TrackNamesAndPositions) {
  const std::pair<const char*, int> names[] = {
      {"track02.ogg", 2}, {"Track 02.flac", 2}, {"TRACK_7.WAV", 7}, {"track2.wav", 2}, {"track-12.opus", 12},
      {"track99.mp3", 99}, {"tracks.wav", 0},   {"track100.wav", 0}, {"track02.txt", 0}, {"mytrack02.wav", 0},
      {"track00.wav", 0}};
  for (auto [name, number] : names) EXPECT_EQ(TrackNumberOfName(name), number) << name;
  EXPECT_EQ(PackMsf(MsfFrames(12, 34, 56)), 12 | 34 << 8 | 56 << 16);
  EXPECT_EQ(MsfFrames(0, 2, 0), 150);
}

// A second of stereo ramp for track 2, half a second for track 3 (in a name of another form).
void MakeDisc(const std::string& folder) {
  std::filesystem::create_directories(folder);
  std::vector<int16_t> two, three;
  for (int i = 0; i < 44100; ++i) two.push_back(static_cast<int16_t>(i % 20000 + 1)), two.push_back(static_cast<int16_t>(-i % 20000 - 1));
  for (int i = 0; i < 22050; ++i) three.push_back(500), three.push_back(-500);
  WriteFile(folder + "/track02.wav", WaveFile(2, 44100, 16, Pcm16(two)));
  WriteFile(folder + "/Track 03.wav", WaveFile(2, 44100, 16, Pcm16(three)));
}

TEST(CdAudio, TheTableOfContentsComesFromTheTracks) {
  Harness h;
  MakeDisc(h.dir / "cd");
  h.Run(Asm(R"(
      _cdda_read_toc R1
      _cdda_track_count R2
      _cdda_track_times R3, R4, 1
      _cdda_track_times R5, R6, 2
      _cdda_track_times R7, R8, 3
      _let R9, 99
      _cdda_track_times R9, R10, 4
      _cdda_find_disc R11
      _end
  )"));
  EXPECT_EQ(h.reg(1), 0);
  EXPECT_EQ(h.reg(2), 3);
  // Track 1 is a data track of two seconds at 00:02:00; two seconds between tracks.
  EXPECT_EQ(h.reg(3), 2 << 8);
  EXPECT_EQ(h.reg(4), 2 << 8);
  EXPECT_EQ(h.reg(5), 6 << 8);   // 00:06:00
  EXPECT_EQ(h.reg(6), 1 << 8);   // one second
  EXPECT_EQ(h.reg(7), 9 << 8);   // 00:09:00
  EXPECT_EQ(h.reg(8), 38 << 16);  // half a second: 37.5 frames, rounded up
  EXPECT_EQ(h.reg(9), 0);        // a track outside the table gives nothing
  EXPECT_EQ(h.reg(10), 0);
  EXPECT_EQ(h.reg(11), 3);       // the disc answers in D:
}

TEST(CdAudio, ACdTocGivesExactTimes) {
  Harness h;
  MakeDisc(h.dir.path());
  WriteFile(h.dir / "cd.toc", std::string("# exact\n1 00:02:00 00:30:00 -\n2 00:34:00 00:01:00\n3 00:37:10 00:00:38\n"));
  h.Run(Asm("_cdda_read_toc R1\n_cdda_track_times R3, R4, 3\n_end\n"));
  EXPECT_EQ(h.reg(1), 0);
  EXPECT_EQ(h.reg(3), 37 << 8 | 10 << 16);
  EXPECT_EQ(h.reg(4), 38 << 16);
}

TEST(CdAudio, ARangePlaysItsLengthTimesItsLoopsAndItsSamplesReachTheMix) {
  for (int loops : {1, 2}) {
    SCOPED_TRACE(loops);
    Harness h;
    h.audio_dump = h.dir / "mix.wav";
    MakeDisc(h.dir.path());
    // Track 2 up to track 3: its second of audio and the two seconds before track 3.
    h.Run(Asm(PlayAndWatch("_cdda_play R30, 2, 0, 0, 0, 3, 0, 0, 0, " + std::to_string(loops), "_cdda_playing")),
          4000);
    EXPECT_EQ(h.reg(30), 0);
    EXPECT_GE(Heard(h), 3000 * loops);
    EXPECT_LT(Heard(h), 3000 * loops + 55);
    const std::vector<int16_t> mix = DumpSamples(h.audio_dump);
    const long start = FirstSoundFrame(mix);
    ASSERT_EQ(start, 2425);
    for (int i = 0; i < 44100; i += 997) {
      ASSERT_EQ(mix[2 * (start + i)], i % 20000 + 1) << i;
      ASSERT_EQ(mix[2 * (start + i) + 1], -i % 20000 - 1) << i;
    }
  }
}

TEST(CdAudio, TheCdWaitEndsWithThePlayAndAStopEndsAnEndlessOne) {
  Harness h;
  MakeDisc(h.dir.path());
  h.Run(Asm(R"(
      _continuous_run_on   ; the script goes on in the tick the wait ends
      _cdda_play R30, 3, 0, 0, 0, 3, 0, 0, 30, 1
      _get_time R20
      _cdda_wait
      _get_time R21
      _cdda_play R31, 2, 0, 0, 0, 0, 0, 0, 0, 0
      _wait 9000
      _cdda_playing R10
      _cdda_stop
      _cdda_playing R11
      _end
  )"),
        4000);
  EXPECT_EQ(h.reg(30), 0);
  EXPECT_GE(h.reg(21) - h.reg(20), 400);  // 30 frames of 1/75 s
  EXPECT_LT(h.reg(21) - h.reg(20), 400 + 55);
  EXPECT_EQ(h.reg(31), 0);
  EXPECT_EQ(h.reg(10), 1);  // three plays of the disc's rest and still going
  EXPECT_EQ(h.reg(11), 0);
}

TEST(CdAudio, AnEndNoOneSawDoesNotEndTheNextPlay) {
  Harness h;
  MakeDisc(h.dir.path());
  // The first range ends inside the wait; the second starts before anything looked.
  h.Run(Asm(R"(
      _cdda_play R30, 3, 0, 0, 0, 3, 0, 0, 30, 1
      _wait 1000
      _cdda_play R31, 2, 0, 0, 0, 2, 0, 1, 0, 1
      _cdda_playing R10
      _wait 500
      _cdda_playing R11
      _wait 1000
      _cdda_playing R12
      _end
  )"),
        4000);
  EXPECT_EQ(h.reg(10), 1);
  EXPECT_EQ(h.reg(11), 1);
  EXPECT_EQ(h.reg(12), 0);
}

TEST(CdAudio, RangesOutsideTheDiscAndAMissingDiscAreErrors) {
  struct Case {
    const char* play;
    bool disc;
    int32_t code;
  } cases[] = {
      {"_cdda_play R30, 2, 0, 0, 0, 3, 0, 0, 0, 1", false, 276},
      {"_cdda_play R30, 9, 0, 0, 0, 3, 0, 0, 0, 1", true, 282},
      {"_cdda_play R30, 3, 0, 0, 0, 2, 0, 0, 0, 1", true, 282},   // backwards
      {"_cdda_play R30, 2, 0, 0, 0, 2, 0, 0, 0, 1", true, 282},   // empty
      {"_cdda_play R30, 2, -1, 0, 0, 3, 0, 0, 0, 1", true, 282},
      {"_cdda_play R30, 2, 0, 0, 0, 3, 99, 0, 0, 1", true, 0},    // cut at the end of the disc
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.play);
    Harness h;
    if (c.disc) MakeDisc(h.dir.path());
    h.Run(Asm(std::string(c.play) + "\n_cdda_playing R31\n_end\n"));
    EXPECT_EQ(h.reg(30), c.code);
    EXPECT_EQ(h.reg(31), c.code == 0 ? 1 : 0);
  }
}

TEST(CdAudio, ErrorTextsFitTheirRoom) {
  Harness h;
  std::string whole, cut;
  h.at_end = [&](Engine& e) {
    whole = std::string(StringRegisterText(e, 3));
    cut = std::string(StringRegisterText(e, 4));
  };
  h.Run(Asm("_cdda_error_text 3, 0, 256, 282\n_cdda_error_text 4, 0, 6, 282\n_end\n"));
  EXPECT_EQ(SjisToUtf8(whole), "指定された位置がディスクの範囲外です");
  EXPECT_EQ(SjisToUtf8(cut), "指定");  // two characters and the NUL in six bytes
}

TEST(CdAudio, TheDriveIsKeptAndEveryDriveReachesTheDisc) {
  Harness h;
  MakeDisc(h.dir.path());
  h.Run(Asm(R"(
      _cdda_get_drive R1
      _cdda_set_drive 4
      _cdda_get_drive R2
      _cdda_play R3, 2, 0, 0, 0, 3, 0, 0, 0, 1
      _cdda_drive_dialog R4, R5, 3
      _end
  )"));
  EXPECT_EQ(h.reg(1), -1);
  EXPECT_EQ(h.reg(2), 4);
  EXPECT_EQ(h.reg(3), 0);
  EXPECT_EQ(h.reg(4), 0);  // the dialog is cancelled
}

TEST(CdAudio, TheCdDirOptionNamesTheDiscsFolder) {
  Harness h;
  MakeDisc(h.dir / "elsewhere");
  h.at_start = [&](Engine& e) { e.options.cd_dir = h.dir / "elsewhere"; };
  h.Run(Asm("_cdda_read_toc R1\n_cdda_track_count R2\n_end\n"));
  EXPECT_EQ(h.reg(1), 0);
  EXPECT_EQ(h.reg(2), 3);
}

TEST(CdAudio, FadesOfTheCdAndMainFamiliesStopTheCd) {
  for (const char* fade : {"_mixer_cdda_fade -0x8000, 1\n_mixer_cdda_fade_end 1", "_main_fade -0x8000, 1\n_main_fade_end 1"}) {
    SCOPED_TRACE(fade);
    Harness h;
    MakeDisc(h.dir.path());
    h.Run(Asm(std::string("_cdda_play R30, 2, 0, 0, 0, 0, 0, 0, 0, 0\n") + fade +
              "\n_wait 500\n_cdda_playing R10\n_end\n"));
    EXPECT_EQ(h.reg(10), 0);
  }
}

}  // namespace
}  // namespace qelta::test
