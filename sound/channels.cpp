/*
 * Keeps the channel records and their mixer voices in step. A new sound first passes through Mark,
 * which releases the old one; then TakeSamples or RestartStream stores the data and AttachVoice
 * points the voice at it. Voices hold bare pointers into data owned by the records, so a voice is
 * detached under the mixer lock before its data is released. That lock is held only for short
 * scopes and is let go before calling helpers that take it. When the output is not ready, playing,
 * stopping and querying go to the memory player, which remembers only the last channel.
 */
#include "sound/channels.h"

#include <string>

#include "archive/file_access.h"
#include "base/encoding.h"
#include "engine/script_fault.h"
#include "sound/memory_player.h"
#include "sound/sound_images.h"
#include "sound/sound_output.h"
#include "sound/streams.h"
#include "sound/volumes.h"

namespace qelta {
namespace {

// Points the channel's voice at its samples or its stream, from the start, not playing.
void AttachVoice(Engine& e, int channel) {
  SoundOutput* out = Output(e);
  if (!out) return;
  const ChannelRecord& c = e.sound.channels[static_cast<size_t>(channel)];
  SyncAudio(e);
  auto lock = out->mixer().Lock();
  Voice& v = out->mixer().voice(channel);
  // The generation survives the reset, so the next start in PlayChannel still gets a number that
  // differs from the previous one.
  const uint32_t generation = v.generation;
  v = Voice{};
  v.generation = generation;
  if (c.stream) {
    v.ring = &c.stream->ring();
  } else if (c.samples && c.samples->playable) {
    const WaveFormat& f = c.samples->layout.format;
    // The division drops an incomplete last frame: 10 bytes of 4-byte frames make 2 frames.
    // Samples that are not playable leave the voice empty, and PlayChannel then does not start it.
    v.pcm = {c.samples->samples().data(), c.samples->layout.data_bytes / f.FrameBytes(),
             static_cast<uint8_t>(f.channels), static_cast<uint8_t>(f.bits), f.rate};
  }
}

// Lets go of the channel's samples and stream; the voice lets go of them first.
void ReleaseVoice(Engine& e, int channel) {
  ChannelRecord& c = e.sound.channels[static_cast<size_t>(channel)];
  if (SoundOutput* out = Output(e)) {
    SyncAudio(e);
    {
      // The mixer must not see samples or a ring that are about to go, so the voice is cleared
      // under the lock before the references below are dropped.
      auto lock = out->mixer().Lock();
      Voice& v = out->mixer().voice(channel);
      v.playing = false;
      v.ring = nullptr;
      v.pcm = {};
    }
    if (c.stream) out->feeder().Remove(c.stream.get());
  }
  c.samples.reset();
  c.stream.reset();
  c.stream_source.reset();
}

// The channel's state for a new sound, with nothing of the old one left.
void Mark(Engine& e, int channel, ChannelRecord::State state, int32_t image) {
  ReleaseVoice(e, channel);
  ChannelRecord& c = e.sound.channels[static_cast<size_t>(channel)];
  c.state = state;
  c.image = image;
  c.duration_ms = 0;
  // This drops only the channel's own reference. An image it loaded earlier stays in the image
  // table, unlike in FreeChannel.
  c.loaded_image.reset();
}

// Null samples are allowed: the channel then has a duration of 0 and a voice with nothing to play.
void TakeSamples(Engine& e, int channel, std::shared_ptr<const SoundImage> samples) {
  ChannelRecord& c = e.sound.channels[static_cast<size_t>(channel)];
  c.samples = std::move(samples);
  c.duration_ms = c.samples ? WaveDurationMs(c.samples->layout.format, c.samples->layout.data_bytes) : 0;
  AttachVoice(e, channel);
}

// Starts a stream job of the channel's source again (after it played to its end).
bool RestartStream(Engine& e, int channel) {
  // Serves both the first start and a replay. The old job leaves the feeder and the voice before
  // the assignment releases it, and the new job joins the feeder only once the voice is attached.
  // On failure after that point the channel has no stream and an empty voice.
  ChannelRecord& c = e.sound.channels[static_cast<size_t>(channel)];
  SoundOutput* out = Output(e);
  if (!out || !c.stream_source) return false;
  if (c.stream) out->feeder().Remove(c.stream.get());
  auto source = c.stream_source;
  {
    auto lock = out->mixer().Lock();
    out->mixer().voice(channel).ring = nullptr;
  }
  c.stream = OpenStream(e, *source);
  if (!c.stream) return false;
  AttachVoice(e, channel);
  out->feeder().Add(c.stream);
  return true;
}

// With level 5, mode 0 admits priorities 5 and 7 but not 4, and mode 1 admits only 5.
bool MemoryPlayerMayPlay(const SoundSettings& s, int32_t priority) {
  switch (s.priority_mode) {
    case 0: return priority >= s.priority_level;
    case 1: return priority == s.priority_level;
    default: return false;
  }
}

}  // namespace

ChannelRecord& ChannelAt(Engine& e, int64_t channel) {
  if (channel < 0 || channel >= kChannelVoices) {
    ThrowScriptFault("sound channel " + std::to_string(channel) + " outside 0-" + std::to_string(kChannelVoices - 1));
  }
  return e.sound.channels[static_cast<size_t>(channel)];
}

void InitChannels(Engine& e) {
  SoundState& s = e.sound;
  // Only state 0 opens the output, so a ready or disabled state is left as it is. A failed open
  // keeps state 0, and a later call tries again.
  if (s.output_state != 0) return;
  if (OpenOutput(e)) s.output_state = -1;
}

void ExitChannels(Engine& e) {
  FreeAllChannels(e);
  if (e.sound.output_state != 1) e.sound.output_state = 0;
}

void FillChannel(Engine& e, int channel, int32_t image) {
  // The slot is looked up before Mark, so a bad index faults while the channel still has its old
  // sound.
  const std::shared_ptr<const SoundImage> samples = SoundImageSlot(e, image);
  Mark(e, channel, ChannelRecord::FromImage, image);
  ChannelRecord& c = e.sound.channels[static_cast<size_t>(channel)];
  if (ChannelsReady(e)) {
    TakeSamples(e, channel, samples);
  } else if (samples) {
    // Without the output only the duration is recorded; the memory player later finds the image
    // through the channel's image number.
    c.duration_ms = WaveDurationMs(samples->layout.format, samples->layout.data_bytes);
  }
}

int LoadChannel(Engine& e, int channel, const std::string& name, int32_t image) {
  SoundImageSlot(e, image);  // an index outside the table is a script fault
  Mark(e, channel, ChannelRecord::FromFile, image);
  ChannelRecord& c = e.sound.channels[static_cast<size_t>(channel)];
  if (!ChannelsReady(e)) {
    if (LoadSoundImage(e, image, name) != 0) return -1;
    // Remembering the exact image lets FreeChannel tell later whether the table still holds this
    // one.
    c.loaded_image = e.sound.images[static_cast<size_t>(image)];
    c.duration_ms = WaveDurationMs(c.loaded_image->layout.format, c.loaded_image->layout.data_bytes);
    return 0;
  }
  // With the output ready the decoded samples belong to the channel alone, and the image table is
  // not changed.
  std::shared_ptr<const SoundImage> samples = DecodeSoundFile(e, name, false, DecodeFailures::Logged);
  if (!samples) {
    FileNote(e, "sound channel " + std::to_string(channel) + " stays free: " + SjisToUtf8(name) + " was not loaded");
    c.state = ChannelRecord::Free;
    return 0;
  }
  TakeSamples(e, channel, std::move(samples));
  return 0;
}

int StreamChannel(Engine& e, bool stream, int channel, const std::string& name, int32_t image, int32_t loop,
                  int32_t priority, int32_t group) {
  SoundImageSlot(e, image);
  // A file that opens but is not to be streamed falls out of this block and is loaded whole below.
  // LoadChannel then marks the channel again, which is harmless because it is already empty.
  if (stream && ChannelsReady(e)) {
    Mark(e, channel, ChannelRecord::FromFile, image);
    ChannelRecord& c = e.sound.channels[static_cast<size_t>(channel)];
    const StreamProbe probe = ProbeStream(e, name);
    if (probe.result == StreamProbe::Unopened) {
      FileNote(e, "sound channel " + std::to_string(channel) + " stays free: " + SjisToUtf8(name) + " was not opened");
      c.state = ChannelRecord::Free;
      return 0;
    }
    if (probe.result == StreamProbe::Stream) {
      c.stream_source = std::make_shared<StreamSource>(probe.source);
      c.duration_ms = WaveDurationMs(probe.source.format, probe.source.data_bytes);
      if (!RestartStream(e, channel)) {
        FileNote(e, "sound channel " + std::to_string(channel) + " stays free: " + SjisToUtf8(name) + " was not opened");
        ReleaseVoice(e, channel);
        c.state = ChannelRecord::Free;
        return 0;
      }
      PlayChannel(e, channel, loop, priority, VolumeMode::Group, group);
      return 0;
    }
  }
  if (LoadChannel(e, channel, name, image) != 0) return -1;
  // LoadChannel also returns 0 when it leaves the channel free, so the state decides whether there
  // is anything to play.
  if (e.sound.channels[static_cast<size_t>(channel)].state != ChannelRecord::Free) {
    PlayChannel(e, channel, loop, priority, VolumeMode::Group, group);
  }
  return 0;
}

void PlayChannel(Engine& e, int channel, int32_t loop, int32_t priority, VolumeMode mode, int32_t argument) {
  ChannelRecord& c = e.sound.channels[static_cast<size_t>(channel)];
  if (!ChannelsReady(e)) {
    if (!MemoryPlayerMayPlay(e.sound.settings, priority)) return;
    // The memory player loops on the lowest bit of the value, while the mixer path below loops
    // only on exactly 1: a value of 3 loops here but not there.
    PlayMemorySound(e, e.sound.images[static_cast<size_t>(c.image)], (loop & 1) != 0, false);
    e.sound.memory_player.last_channel = channel;
    return;
  }
  SoundOutput* out = Output(e);
  if (!out || c.state == ChannelRecord::Free) return;
  c.volume_mode = mode;
  c.volume_argument = argument;
  c.volume = PlayVolume(e, mode, argument);
  SyncAudio(e);
  bool ended_stream = false;
  {
    auto lock = out->mixer().Lock();
    Voice& v = out->mixer().voice(channel);
    // A stopped stream still has frames to play and resumes from them. Only one that is idle and
    // drained counts as ended. The result is kept in a flag because RestartStream takes the lock
    // itself.
    ended_stream = c.stream && !v.playing && c.stream->ring().Drained();
  }
  // A stream that played to its end starts again from its beginning, as samples in memory do.
  if (ended_stream && !RestartStream(e, channel)) return;
  if (c.stream) SetStreamLoop(*c.stream, loop == 1);
  ApplyChannelVolume(e, channel);
  auto lock = out->mixer().Lock();
  Voice& v = out->mixer().voice(channel);
  if (!v.ring && !v.pcm.data) return;  // nothing the mixer can play
  v.loop = loop == 1;
  // Playing a channel that already plays updates its volume and loop setting but does not rewind
  // it or begin a new generation.
  if (!v.playing) ++v.generation;
  v.playing = true;
}

void StopChannel(Engine& e, int channel) {
  if (!ChannelsReady(e)) {
    // The memory player is shared by the channels, so it is stopped only if this channel was the
    // last to use it.
    if (e.sound.memory_player.last_channel == channel) StopMemoryPlayer(e);
    return;
  }
  SoundOutput* out = Output(e);
  if (!out) return;
  SyncAudio(e);
  bool playing;
  {
    auto lock = out->mixer().Lock();
    Voice& v = out->mixer().voice(channel);
    playing = v.playing;
    // With a mute wait set, the voice is silenced first and stopped only after the wait; with 0 it
    // is stopped at once.
    if (playing && e.sound.settings.mute_wait_ms) v.gain = 0.0f;
  }
  if (!playing) return;
  // The wait lets the silenced voice run on; no lock is held meanwhile.
  if (e.sound.settings.mute_wait_ms) BusyWaitUntil(e, NowMs(e) + e.sound.settings.mute_wait_ms);
  SyncAudio(e);
  auto lock = out->mixer().Lock();
  out->mixer().voice(channel).playing = false;
}

void StopAllChannels(Engine& e) {
  if (!ChannelsReady(e)) {
    StopMemoryPlayer(e);
    return;
  }
  // The mute waits add up: four playing channels with a wait of 50 ms take about 200 ms.
  for (int ch = 0; ch < kChannelVoices; ++ch) StopChannel(e, ch);
}

void FreeChannel(Engine& e, int channel) {
  // The stop comes first because its mute wait needs the voice still attached to its samples.
  StopChannel(e, channel);
  ReleaseVoice(e, channel);
  ChannelRecord& c = e.sound.channels[static_cast<size_t>(channel)];
  // Only the image the channel loaded itself, and only while the slot still holds it.
  if (c.loaded_image) {
    auto& slot = e.sound.images[static_cast<size_t>(c.image)];
    // If another image was put in the slot since, the pointers differ and the newer image stays.
    if (slot == c.loaded_image) slot.reset();
    c.loaded_image.reset();
  }
  c.state = ChannelRecord::Free;
  c.duration_ms = 0;
}

void FreeAllChannels(Engine& e) {
  // Every channel is visited even without the output, since the records still hold images and
  // durations to clear.
  for (int ch = 0; ch < kChannelVoices; ++ch) FreeChannel(e, ch);
}

bool ChannelPlaying(Engine& e, int channel) {
  if (!ChannelsReady(e)) {
    // Only the channel that last used the memory player can count as playing; the others report
    // false even while it sounds.
    return e.sound.memory_player.last_channel == channel && MemoryPlayerPlaying(e);
  }
  SoundOutput* out = Output(e);
  if (!out) return false;
  SyncAudio(e);
  auto lock = out->mixer().Lock();
  return out->mixer().voice(channel).playing;
}

}  // namespace qelta
