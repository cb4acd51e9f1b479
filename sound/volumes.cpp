#include "sound/volumes.h"

#include <cmath>

#include "script/registers.h"
#include "sound/sound_output.h"

namespace qelta {
namespace {

uint32_t ClampVolume(int64_t v) { return static_cast<uint32_t>(v < 0 ? 0 : v > 0xFFFF ? 0xFFFF : v); }

// The value of a group's register, or full volume.
uint32_t GroupVolume(Engine& e, int group) {
  if (group < 0 || group >= 5) return 0xFFFF;
  const int32_t reg = e.sound.groups.registers[static_cast<size_t>(group)];
  return reg < 0 ? 0xFFFF : ClampVolume(Reg(e, reg));
}

}  // namespace

int32_t ChannelAttenuation(uint32_t v) {
  if (v <= 99) return -10000;
  if (v <= 1295) return -4000;
  return static_cast<int32_t>(2000.0 * std::log10(static_cast<double>(v) / 65535.0));
}

float AttenuationGain(int32_t hundredths) {
  if (hundredths <= -10000) return 0.0f;
  if (hundredths >= 0) return 1.0f;
  return static_cast<float>(std::pow(10.0, hundredths / 2000.0));
}

uint32_t EffectiveVolume(uint32_t volume, uint32_t fader) {
  return static_cast<uint32_t>((uint64_t(volume) * fader) >> 16);
}

uint32_t PlayVolume(Engine& e, VolumeMode mode, int32_t argument) {
  switch (mode) {
    case VolumeMode::Fixed: return ClampVolume(argument);
    case VolumeMode::Group: return GroupVolume(e, argument);
    case VolumeMode::Voice: {
      const auto& ranges = e.sound.groups.ranges;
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
  const float gain = heard ? AttenuationGain(ChannelAttenuation(EffectiveVolume(c.volume, c.fader))) : 0.0f;
  auto lock = out->mixer().Lock();
  out->mixer().voice(channel).gain = gain;
}

}  // namespace qelta
