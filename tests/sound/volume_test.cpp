// Volumes: the families' system values on the mixer's buses, the channels' attenuation, fades
// read tick by tick, what their end modes stop, the refusals, groups and voice ranges, focus.
#include <gtest/gtest.h>

#include <cmath>

#include "sound/channels.h"
#include "sound/memory_player.h"
#include "sound/sound_files.h"
#include "sound/sound_state.h"
#include "sound/volumes.h"
#include "support/asm.h"
#include "support/engine_harness.h"
#include "text/text_state.h"
// after the state it reaches into
#include "text/text_fixture.h"

namespace qelta::test {
namespace {

// Checks the volume arithmetic on its own, then through scripts whose commands change family
// volumes, faders and channel groups. A family's volume and fader combine into a system value,
// which becomes its mixer bus gain once _mixer_config has run and while the window is active;
// channels turn their volume into an attenuation instead. Tests that must look between ticks use
// TextRun and step it, while the others run a whole script in a Harness and read registers, boxes,
// the audio dump or values caught by a hook.
TEST(Volumes, SystemValuesAndAttenuations) {
  EXPECT_EQ(SystemValue(1000, 0xFFFF), 0xFFFFu);
  // The volume counts in thousandths of the fader: 500 * 0x8000 / 1000 = 0x4000.
  EXPECT_EQ(SystemValue(500, 0x8000), 0x4000u);
  EXPECT_EQ(SystemValue(0xFFFF, 0xFFFF), 0xFFFFu);  // saturates; the product needs 64 bits
  EXPECT_EQ(SystemValue(0, 0xFFFF), 0u);
  // Hundredths of a decibel. Below 100 is silence, and 100 to 1295 share a fixed -4000. From 1296
  // on the value is 2000 * log10(v / 65535) cut toward zero: 32767 gives -602.07, so -602.
  const std::pair<uint32_t, int32_t> attenuations[] = {
      {0, -10000}, {99, -10000}, {100, -4000}, {1295, -4000}, {1296, -3407}, {32767, -602}, {65534, 0}, {65535, 0}};
  for (auto [v, hundredths] : attenuations) EXPECT_EQ(ChannelAttenuation(v), hundredths) << v;
  // Full volume and full fader give unity gain: the samples pass as they are.
  EXPECT_EQ(AttenuationGain(ChannelAttenuation(EffectiveVolume(0xFFFF, 0xFFFF))), 1.0f);
  // The lowest attenuation must be true silence, where the decibel formula alone would leave a
  // tiny gain.
  EXPECT_EQ(AttenuationGain(-10000), 0.0f);
  EXPECT_NEAR(AttenuationGain(-602), 0.5f, 0.001f);
}

float WaveBusGain(Engine& e) {
  // Held until the gain has been read, since the mixer's state is shared.
  auto lock = e.sound.output->mixer().Lock();
  return e.sound.output->mixer().bus_gain(Bus::Wave);
}

TEST(Volumes, AFadeMovesTheFaderEveryIntervalTicksUntilItsLimit) {
  TextRun run;
  run.Start(std::string(R"(
      _mixer_config R100
      _wave_fade -0x1000, 2
  )") + kIdle);
  run.Ticks(1);  // the script ran on the first tick
  Engine& e = run.e();
  // A reference, so the loop below sees the fader as it stands after each tick.
  const VolumeFamily& wave = e.sound.volumes.families[static_cast<size_t>(Family::Wave)];
  std::vector<uint32_t> faders;
  for (int tick = 2; tick <= 36; ++tick) {
    run.Ticks(1);
    faders.push_back(wave.fader);
    // The family's volume is still at its full 1000, so the gain follows the fader alone.
    EXPECT_FLOAT_EQ(WaveBusGain(e), SystemValue(1000, wave.fader) / 65535.0f) << tick;
  }
  // Every second tick one step of 0x1000; the 16th step reaches 0 (on tick 33) and ends it.
  for (size_t i = 0; i < faders.size(); ++i) {
    const int tick = static_cast<int>(i) + 2;
    // Tick 2 gives 0 steps, tick 3 gives 1 and tick 33 gives 16.
    const int64_t steps = (tick - 1) / 2;
    // Signed 64-bit, because the 16th step goes below zero: 0xFFFF - 0x10000 is -1, which the
    // limit turns into 0. After 15 steps 0xFFF is left.
    EXPECT_EQ(faders[i], static_cast<uint32_t>(std::max<int64_t>(0, 0xFFFF - 0x1000 * steps))) << tick;
  }
  // A countdown of zero marks the fade as finished, so no later tick moves the fader.
  EXPECT_EQ(wave.fade.countdown, 0);
}

TEST(Volumes, FadeEndModesStopTheMatchingPlayback) {
  // Mode 1 on a channel fade stops that channel and leaves its neighbour; on the wave and main
  // families it stops the memory player but not the channels. Modes 0 and 2 leave all three
  // playing.
  struct Case {
    const char* fade;
    bool channel0, channel1, memory;  // still playing afterwards
  } cases[] = {
      {"_dsound_fade 0, -0x4000, 1\n_dsound_fade_end 0, 1", false, true, true},
      {"_wave_fade -0x8000, 1\n_wave_fade_end 1", true, true, false},
      {"_main_fade -0x8000, 1\n_main_fade_end 1", true, true, false},
      {"_dsound_fade 1, -0x4000, 1\n_dsound_fade_end 1, 0", true, true, true},
      {"_wave_fade -0x8000, 1\n_wave_fade_end 2", true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fade);
    TextRun run;
    WriteFile(run.dir / "S.WAV", WaveFile(1, 44100, 16, Pcm16(Ramp(4410))));
    run.Start(std::string(R"(
      _dsound_init
      _load_sound 0, "S.WAV"
      _dsound_set 0, 0
      _dsound_set 1, 0
      _dsound_play 0, 1, 0
      _dsound_play 1, 1, 0
      _play_sound 0, 9
  )") + c.fade + kIdle);
    // Enough for the fades to finish: from full, steps of 0x8000 reach the limit in two ticks and
    // steps of 0x4000 in four.
    run.Ticks(10);
    Engine& e = run.e();
    EXPECT_EQ(ChannelPlaying(e, 0), c.channel0);
    EXPECT_EQ(ChannelPlaying(e, 1), c.channel1);
    EXPECT_EQ(MemoryPlayerPlaying(e), c.memory);
  }
}

TEST(Volumes, ValuesOutsideSixteenBitsAreRefusedWithTheMembersName) {
  // 0x10000 is the first value past sixteen bits, and -1 gets the same "too high" message. The
  // message must carry the name of the command that was called.
  const std::pair<const char*, const char*> cases[] = {
      {"_mixer_set_main_vol 0x10000", "_mixer_set_main_vol の値が高すぎますす"},
      {"_mixer_set_wave_fader_vol -1", "_mixer_set_wave_fader_vol の値が高すぎますす"},
      {"_set_cdda_vol 0x10000, 0", "_set_cdda_vol の値が高すぎますす"},
      {"_mixer_set_dsound_fader_vol 2, 70000", "_mixer_set_dsound_fader_vol の値が高すぎますす"},
  };
  for (auto [script, message] : cases) {
    SCOPED_TRACE(script);
    Harness h;
    h.Run(Asm(std::string(script) + "\n_let R10, 1\n_end\n"));
    ASSERT_EQ(h.boxes().size(), 1u);
    EXPECT_NE(h.boxes()[0].find(message), std::string::npos) << h.boxes()[0];
    EXPECT_EQ(h.reg(10), 0);  // the engine stopped
  }
}

TEST(Volumes, SliderIndicesOutsideTheFiveAreWarnedOfAndTheScriptGoesOn) {
  // Valid indices are 0 to 4, so 5 is the first one past the end and -1 the first before the
  // start.
  for (const char* script : {"_volume_group 5, R10", "_volume_group_raw -1, 3", "_volume_group_name 9, \"x\"",
                             "_voice_range 5, 1, 2"}) {
    SCOPED_TRACE(script);
    Harness h;
    h.Run(Asm(std::string(script) + "\n_let R11, 1\n_end\n"));
    ASSERT_EQ(h.boxes().size(), 1u);
    EXPECT_NE(h.boxes()[0].find("ミキサースライダーの数が異常です"), std::string::npos) << h.boxes()[0];
    // Unlike a volume out of range, which stops the engine, a bad index costs one box and the next
    // line still runs.
    EXPECT_EQ(h.reg(11), 1);
  }
}

// The peak of the dump's left channel.
int Peak(const std::vector<int16_t>& mix) {
  int peak = 0;
  // Widened to int before abs, because 32768, the magnitude of the lowest sample, does not fit in
  // 16 bits.
  for (size_t i = 0; i < mix.size(); i += 2) peak = std::max(peak, std::abs(static_cast<int>(mix[i])));
  return peak;
}

TEST(Volumes, GroupsAndVoiceRangesChooseTheVolumeAChannelStartsWith) {
  struct Case {
    const char* play;
    int peak;
  } cases[] = {
      {"_dsound_play 0, 0, 0", 20000},
      {"_dsound_play_group 0, 0, 0, 1", 10000},      // group 1: register 50 = 0x8000, -6 dB
      {"_dsound_play_group 0, 0, 0, 3", 20000},      // group 3 names no register: full
      {"_dsound_play_voice 0, 0, 0, 150", 10000},    // inside range 1
      {"_dsound_play_voice 0, 0, 0, 250", 20000},    // inside no range
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.play);
    Harness h;
    h.audio_dump = h.dir / "mix.wav";
    // A constant level, so the dump's peak is simply 20000 times the channel's gain.
    WriteFile(h.dir / "S.WAV", WaveFile(1, 44100, 16, Pcm16(std::vector<int16_t>(441, 20000))));
    h.Run(Asm(std::string(R"(
      _let R50, 0x8000
      _volume_group 1, R50
      _voice_range 1, 100, 199
      _dsound_init
      _load_sound 0, "S.WAV"
      _dsound_set 0, 0
  )") + c.play + "\n_wait 100\n_end\n"));
    // 0x8000 is -602 hundredths, a gain of about 0.500035, so the peak is near 10000.7; the
    // tolerance of 2 takes up the rounding.
    EXPECT_NEAR(Peak(DumpSamples(h.audio_dump)), c.peak, 2);
  }
}

TEST(Volumes, TheGamesVolumesGiveWayToTheSystemsWhileItIsInactive) {
  TextRun run;
  // R116 is set ahead of _mixer_config, which is given R100, so that the flag is there when the
  // volume system starts.
  run.Start(std::string(R"(
      _let R116, 1          ; the wave family puts the system's value back
      _mixer_config R100
      _mixer_set_wave_vol 500
  )") + kIdle);
  run.Ticks(1);
  Engine& e = run.e();
  EXPECT_FLOAT_EQ(WaveBusGain(e), SystemValue(500, 0xFFFF) / 65535.0f);
  // Sends the focus change through DeliverEvent, so the engine's own event handling switches the
  // volumes.
  auto focus = [&](InputKind kind) {
    PlatformEvent ev;
    ev.kind = PlatformEvent::Input;
    ev.input.kind = kind;
    DeliverEvent(e, ev);
  };
  focus(InputKind::Deactivate);
  // Full gain is the system's value here; the game's 500 must be out of the way.
  EXPECT_FLOAT_EQ(WaveBusGain(e), 1.0f);
  // Set while inactive: it waits for the window to be active again.
  FamilyOf(e, Family::Wave).volume = 250;
  // Applying the family now must not touch the bus; the new 250 shows up on Activate, as a gain of
  // about 0.25.
  ApplyFamily(e, Family::Wave);
  EXPECT_FLOAT_EQ(WaveBusGain(e), 1.0f);
  focus(InputKind::Activate);
  EXPECT_FLOAT_EQ(WaveBusGain(e), SystemValue(250, 0xFFFF) / 65535.0f);
}

TEST(Volumes, TheCdDrivesOwnVolumeStaysInTheEngine) {
  Harness h;
  uint8_t drive = 0;
  float gain = 0;
  // The engine's values are copied out in the hook, as the test has no other hold on the engine.
  h.at_end = [&](Engine& e) {
    drive = e.sound.volumes.cd_drive_volume;
    auto lock = e.sound.output->mixer().Lock();
    gain = e.sound.output->mixer().bus_gain(Bus::Cd);
  };
  h.Run(Asm("_let R505, 2\n_mixer_config R500\n_mixer_get_cdda_vol R10\n_mixer_set_cdda_vol 500\n_end\n"));
  EXPECT_EQ(h.reg(10), 1000);  // read from the drive's byte, full at start
  EXPECT_EQ(drive, 127);       // 0x8000 of 0xFFFF, byte-scaled
  // The bus gets the full-precision value, about 0.5, not the drive's coarser byte, where 127 /
  // 255 is 0.498.
  EXPECT_FLOAT_EQ(gain, SystemValue(500, 0xFFFF) / 65535.0f);
}

TEST(Volumes, BeforeTheVolumeSystemStartsNoFamilyReachesItsBus) {
  Harness h;
  float gain = 0;
  h.at_end = [&](Engine& e) { gain = WaveBusGain(e); };
  // There is no _mixer_config here on purpose: the volume is stored and reads back as 100, while
  // the bus stays at unity.
  h.Run(Asm("_dsound_init\n_mixer_set_wave_vol 100\n_mixer_get_wave_vol R10\n_end\n"));
  EXPECT_EQ(h.reg(10), 100);
  EXPECT_FLOAT_EQ(gain, 1.0f);
}

}  // namespace
}  // namespace qelta::test
