// Volumes: the four families on the mixer's buses, each a volume and a fader that can fade by
// itself; the channels' own volume and fader, turned into the gain of their voices; the volume
// groups and voice ranges that choose a channel's volume when it starts to play. Volumes reach
// the mixer only while the game window is active; the families only once _mixer_config has
// started the volume system.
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

// A family's system value: min(volume x 65536 / 1000, 0xFFFF) x fader / 0xFFFF.
uint32_t SystemValue(uint32_t volume, uint32_t fader);
VolumeFamily& FamilyOf(Engine& e, Family family);
// Gives the family's bus the game's value (when the volume system reaches it and the game is
// active).
void ApplyFamily(Engine& e, Family family);

// Faders back at full scale and no fade running (start-up).
void ResetFaders(Engine& e);
// _mixer_config: the methods and restore flags from the 17 registers at base, the families'
// volumes from their saved values, every fader and channel volume at full scale, all applied.
void StartVolumeSystem(Engine& e, int32_t base);

// Starts a fade of the fader by step every interval ticks (an interval of 0 or less: none).
void StartFade(Fade& fade, int32_t step, int32_t interval);
// The event check's service: every running fade moves on by one tick.
void StepFades(Engine& e);
// The game window became active again, or another program's window took over.
void VolumesActivated(Engine& e);
void VolumesDeactivated(Engine& e);

}  // namespace qelta
