// The four sound channels. While the channels' own output is ready (output state -1) each
// channel has its own voice in the mixer, with samples filled from a sound image, loaded from a
// file or streamed; otherwise every channel operation takes the memory player's path.
#pragma once

#include <cstdint>
#include <string>

#include "engine/engine.h"
#include "sound/sound_state.h"

namespace qelta {

// The channel's record; an index outside 0-3 is a script fault.
ChannelRecord& ChannelAt(Engine& e, int64_t channel);
inline bool ChannelsReady(const Engine& e) { return e.sound.output_state == -1; }

// Opens the output for the channels (output state -1); nothing when they are disabled or ready.
void InitChannels(Engine& e);
// Frees every channel; the output state returns to 0 unless the channels are disabled.
void ExitChannels(Engine& e);

// The channel takes the image's samples.
void FillChannel(Engine& e, int channel, int32_t image);
// The channel takes the file's samples; without the channels' output the file becomes the
// image. Returns -1 when the image load failed (the engine stopped). A file the channel cannot
// take leaves the channel free, with a line in the log.
int LoadChannel(Engine& e, int channel, const std::string& name, int32_t image);
// The channel streams the file when it is long enough and the output is ready, else loads it
// as LoadChannel does; then plays it in the volume group. -1 as LoadChannel.
int StreamChannel(Engine& e, bool stream, int channel, const std::string& name, int32_t image, int32_t loop,
                  int32_t priority, int32_t group);

// Plays from where the channel stood (looping when loop is 1), with the volume the mode chooses.
void PlayChannel(Engine& e, int channel, int32_t loop, int32_t priority, VolumeMode mode, int32_t argument);
// Stops the channel (the mute wait first); it plays on from there when played again.
void StopChannel(Engine& e, int channel);
void StopAllChannels(Engine& e);
// Stops the channel and lets go of its samples (and of the image it loaded itself).
void FreeChannel(Engine& e, int channel);
void FreeAllChannels(Engine& e);
bool ChannelPlaying(Engine& e, int channel);

}  // namespace qelta
