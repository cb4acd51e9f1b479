// Volumes: the channels' own volume and fader, turned into the gain of their voices; the
// volume groups and voice ranges that choose a channel's volume when it starts to play.
#pragma once

#include <cstdint>

#include "engine/engine.h"
#include "sound/sound_state.h"

namespace qelta {

// A channel's attenuation in hundredths of a decibel for an effective volume v (0-0xFFFF):
// -10000 (silence) up to 99, -4000 up to 1295, otherwise 2000 x log10(v / 65535), cut toward
// zero, so that full volume is no attenuation at all.
int32_t ChannelAttenuation(uint32_t v);
// The linear gain of an attenuation (0 for silence).
float AttenuationGain(int32_t hundredths);
// The effective volume of a channel: volume x fader >> 16.
uint32_t EffectiveVolume(uint32_t volume, uint32_t fader);

// The volume a channel starts with in a mode: the argument itself, the value of the group's
// register, or the register of the voice range that holds the voice number (full volume when
// there is none).
uint32_t PlayVolume(Engine& e, VolumeMode mode, int32_t argument);

// Sets the gain of the channel's voice from its volume and fader (silent while the game is
// inactive and channels may not play in the background).
void ApplyChannelVolume(Engine& e, int channel);

}  // namespace qelta
