/*
 * Turns volumes and faders into gains on the output mixer, on two levels: a family's pair drives a
 * bus or the main gain, a channel's pair drives its own voice. The state under e.sound changes
 * first, and ApplyFamily or ApplyChannelVolume then pushes it out, so a changed fader is not heard
 * until one of them runs. StepFades does both for running fades, once per tick. When the window
 * goes inactive, the saved values go back to the families that ask for it; when it returns, the
 * game's values are pushed again.
 */
#include "sound/volumes.h"

#include <algorithm>
#include <cmath>

#include "script/registers.h"
#include "sound/cd_audio.h"
#include "sound/channels.h"
#include "sound/midi_music.h"
#include "sound/memory_player.h"
#include "sound/sound_output.h"

namespace qelta {
namespace {

uint32_t ClampVolume(int64_t v) { return static_cast<uint32_t>(v < 0 ? 0 : v > 0xFFFF ? 0xFFFF : v); }

// The value of a group's register, or full volume.
uint32_t GroupVolume(Engine& e, int group) {
  if (group < 0 || group >= 5) return 0xFFFF;
  // A negative register number marks a group without a register, which plays at full volume.
  const int32_t reg = e.sound.groups.registers[static_cast<size_t>(group)];
  return reg < 0 ? 0xFFFF : ClampVolume(Reg(e, reg));
}

}  // namespace

// The early returns also keep 0 away from log10. For v = 32768 the result is 2000 x -0.30102 =
// -602.05, cut to -602.
int32_t ChannelAttenuation(uint32_t v) {
  if (v <= 99) return -10000;
  if (v <= 1295) return -4000;
  return static_cast<int32_t>(2000.0 * std::log10(static_cast<double>(v) / 65535.0));
}

// 2000 hundredths are a factor of ten in amplitude, so -602 gives 0.5. Silence needs its own case
// because the power would still leave 0.00001 at -10000.
float AttenuationGain(int32_t hundredths) {
  if (hundredths <= -10000) return 0.0f;
  if (hundredths >= 0) return 1.0f;
  return static_cast<float>(std::pow(10.0, hundredths / 2000.0));
}

// Two full values give 65534, not 65535; ChannelAttenuation cuts the resulting -0.013 to 0, so the
// gain is still exactly 1.
uint32_t EffectiveVolume(uint32_t volume, uint32_t fader) {
  return static_cast<uint32_t>((uint64_t(volume) * fader) >> 16);
}

uint32_t PlayVolume(Engine& e, VolumeMode mode, int32_t argument) {
  switch (mode) {
    case VolumeMode::Fixed: return ClampVolume(argument);
    case VolumeMode::Group: return GroupVolume(e, argument);
    case VolumeMode::Voice: {
      const auto& ranges = e.sound.groups.ranges;
      // The index of the range is also the group number. Both ends are inclusive, and where ranges
      // overlap the first one wins.
      for (size_t i = 0; i < ranges.size(); ++i) {
        if (argument >= ranges[i].lowest && argument <= ranges[i].highest) return GroupVolume(e, static_cast<int>(i));
      }
      return 0xFFFF;
    }
  }
  return 0xFFFF;
}

void ApplyChannelVolume(Engine& e, int channel) {
  SoundOutput* out = Output(e);
  if (!out) return;
  const ChannelRecord& c = e.sound.channels[static_cast<size_t>(channel)];
  const bool heard = e.sound.active || e.sound.settings.play_in_background;
  // Above 1295 the logarithm and the power undo each other, so the gain is close to v / 65535.
  // Below that it moves in steps: 0.01 down to 100, then 0.
  const float gain = heard ? AttenuationGain(ChannelAttenuation(EffectiveVolume(c.volume, c.fader))) : 0.0f;
  auto lock = out->mixer().Lock();
  out->mixer().voice(channel).gain = gain;
}

namespace {

Bus BusOf(Family f) {
  switch (f) {
    case Family::Cd: return Bus::Cd;
    case Family::Midi: return Bus::Midi;
    default: return Bus::Wave;
  }
}

// The family reaches a control of ours: once started, by every method but main's "none".
bool ReachesControl(const Engine& e, Family f) {
  const VolumeSystem& v = e.sound.volumes;
  return v.started && !(f == Family::Main && v.families[0].method == 1);
}

void SetBus(Engine& e, Family f, uint32_t value) {
  SoundOutput* out = Output(e);
  if (!out) return;
  const float gain = static_cast<float>(value) / 65535.0f;
  SyncAudio(e);
  auto lock = out->mixer().Lock();
  if (f == Family::Main) out->mixer().SetMainGain(gain);
  else out->mixer().SetBusGain(BusOf(f), gain);
}

// What a fade that reached its limit stops with end mode 1.
void StopFamilyPlayback(Engine& e, Family f) {
  if (f == Family::Main || f == Family::Cd) StopCd(e);
  if (f == Family::Main || f == Family::Midi) StopMidi(e);
  if (f == Family::Main || f == Family::Wave) StopMemoryPlayer(e);
}

// One tick of a fade; true when the fader moved.
enum class FadeTick { None, Moved, ReachedLimit };
// A countdown of 0 means no fade is running. With step -0x4000 and interval 2, a fader at 0xFFFF
// reads 0xBFFF, 0x7FFF and 0x3FFF after ticks 2, 4 and 6; tick 8 would give -1, which is held at 0
// and reported as the limit.
FadeTick TickFade(Fade& fade, uint32_t& fader) {
  if (fade.countdown <= 0) return FadeTick::None;
  if (--fade.countdown > 0) return FadeTick::None;
  fade.countdown = fade.interval;
  // The sum is signed and 64 bits wide so that a negative step cannot wrap the unsigned fader.
  const int64_t moved = int64_t(fader) + fade.step;
  fader = static_cast<uint32_t>(moved < 0 ? 0 : moved > 0xFFFF ? 0xFFFF : moved);
  if (fader != 0 && fader != 0xFFFF) return FadeTick::Moved;
  // At a limit: end modes 0 and 1 stop the fade (1 the playback too); others leave it running.
  if (fade.end_mode == 0 || fade.end_mode == 1) fade.countdown = 0;
  return FadeTick::ReachedLimit;
}

}  // namespace

// Volumes count in thousandths: 500 scales to 32768, and 1000 would give 65536, hence the cap.
uint32_t SystemValue(uint32_t volume, uint32_t fader) {
  const uint64_t scaled = std::min<uint64_t>(uint64_t(volume) * 65536 / 1000, 0xFFFF);
  return static_cast<uint32_t>(scaled * fader / 0xFFFF);
}

VolumeFamily& FamilyOf(Engine& e, Family family) { return e.sound.volumes.families[static_cast<size_t>(family)]; }

void ApplyFamily(Engine& e, Family family) {
  // While the game is inactive only the stored state changes; VolumesActivated applies it later.
  if (!e.sound.active || !ReachesControl(e, family)) return;
  const VolumeFamily& f = FamilyOf(e, family);
  const uint32_t value = SystemValue(f.volume, f.fader);
  if (family == Family::Cd && f.method == 2) e.sound.volumes.cd_drive_volume = static_cast<uint8_t>(value * 255 / 0xFFFF);
  SetBus(e, family, value);
}

// Changes the state only; the mixer keeps its old gains until the apply functions run.
void ResetFaders(Engine& e) {
  for (VolumeFamily& f : e.sound.volumes.families) {
    f.fader = 0xFFFF;
    f.fade = Fade{};
  }
  for (ChannelRecord& c : e.sound.channels) {
    c.fader = 0xFFFF;
    c.fade = Fade{};
  }
}

void StartVolumeSystem(Engine& e, int32_t base) {
  VolumeSystem& v = e.sound.volumes;
  for (int i = 0; i < kFamilies; ++i) {
    VolumeFamily& f = v.families[static_cast<size_t>(i)];
    // Each family takes a block of five registers and reads the first two, so the last one read is
    // base + 16.
    f.method = Reg(e, int64_t(base) + 5 * i);
    f.restore = Reg(e, int64_t(base) + 5 * i + 1);
    // CD method 2 reads the drive's own byte; every other method a 16-bit control.
    f.volume = i == static_cast<int>(Family::Cd) && f.method == 2 ? uint32_t(v.cd_drive_volume) * 1000 / 255
                                                                   : f.saved * 1000 / 0xFFFF;
    f.fader = 0xFFFF;
    f.fade = Fade{};
  }
  // Must come before the ApplyFamily loop below, since ReachesControl refuses every family until
  // it is set.
  v.started = true;
  for (int ch = 0; ch < kChannelVoices; ++ch) {
    ChannelRecord& c = e.sound.channels[static_cast<size_t>(ch)];
    c.volume = 0xFFFF;
    c.fader = 0xFFFF;
    c.fade = Fade{};
    ApplyChannelVolume(e, ch);
  }
  for (int i = 0; i < kFamilies; ++i) ApplyFamily(e, static_cast<Family>(i));
}

// The first step comes after a whole interval, not at once. The end mode is left as it is, so the
// caller has to set it.
void StartFade(Fade& fade, int32_t step, int32_t interval) {
  fade.step = step;
  fade.interval = interval;
  fade.countdown = interval > 0 ? interval : 0;
}

void StepFades(Engine& e) {
  for (int i = 0; i < kFamilies && !e.stopping; ++i) {
    const Family family = static_cast<Family>(i);
    VolumeFamily& f = FamilyOf(e, family);
    const FadeTick t = TickFade(f.fade, f.fader);
    if (t == FadeTick::None) continue;
    // The fader's new value is applied before any stop, and the fader keeps moving even while
    // ApplyFamily holds back because the game is inactive.
    ApplyFamily(e, family);
    if (t == FadeTick::ReachedLimit && f.fade.end_mode == 1) StopFamilyPlayback(e, family);
  }
  for (int ch = 0; ch < kChannelVoices && !e.stopping; ++ch) {
    ChannelRecord& c = e.sound.channels[static_cast<size_t>(ch)];
    const FadeTick t = TickFade(c.fade, c.fader);
    if (t == FadeTick::None) continue;
    ApplyChannelVolume(e, ch);
    if (t == FadeTick::ReachedLimit && c.fade.end_mode == 1) StopChannel(e, ch);
  }
}

void VolumesActivated(Engine& e) {
  // Set first, because both apply functions read it.
  e.sound.active = true;
  for (int i = 0; i < kFamilies; ++i) ApplyFamily(e, static_cast<Family>(i));
  for (int ch = 0; ch < kChannelVoices; ++ch) ApplyChannelVolume(e, ch);
}

void VolumesDeactivated(Engine& e) {
  e.sound.active = false;
  for (int i = 0; i < kFamilies; ++i) {
    const Family family = static_cast<Family>(i);
    const VolumeFamily& f = FamilyOf(e, family);
    // Calls SetBus directly, as ApplyFamily does nothing once active is false. The saved value is
    // already on the 0-0xFFFF scale and takes no fader.
    if (f.restore == 1 && ReachesControl(e, family)) SetBus(e, family, f.saved);
  }
  for (int ch = 0; ch < kChannelVoices; ++ch) ApplyChannelVolume(e, ch);
}

}  // namespace qelta
